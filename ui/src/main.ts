// Entry point: the only file that wires data, engine, views and the shell together.
import { start } from './app/controller';
import './shell/window';

void start();
