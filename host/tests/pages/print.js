import { host, quit, report, sleep } from './probe.js';

// Asks for the print dialog, waits until it is on screen, then closes the window while the dialog
// is still open.
window.print();
await report('PRINT returned');
let shown = false;
for (let i = 0; i < 100 && !shown; i++) {
  shown = (await host.invoke('test_print_dialog_shown', {})) === 'yes';
  if (!shown) await sleep(200);
}
await report(shown ? 'DIALOG shown' : 'DIALOG missing');
await sleep(1000);
await report('CLOSING');
await quit();
