import { quit, report, sleep } from './probe.js';

// Asks for the print dialog, then closes the window while it is still open.
window.print();
await report('PRINT returned');
await sleep(3000);
await report('CLOSING');
await quit();
