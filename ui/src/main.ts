// Entry point: the only file that wires data, engine, views and the shell together.
import { programVersion } from './build-constants';

const status = document.getElementById('status');
if (status) status.textContent = `Rarezaru ${programVersion}`;
