// Entry point: the only file that wires data, engine, views and the shell together.
import { programVersion } from './build-constants';
import { isShellPresent } from './shell/core';
import './shell/window';

const status = document.getElementById('status');
if (status) status.textContent = `Rarezaru ${programVersion}${isShellPresent() ? '' : ' (no shell)'}`;
