/* global URLSearchParams, location, localStorage */
import { check, quit, report } from './probe.js';

// ?write=VALUE stores VALUE; otherwise the stored value is reported.
const value = new URLSearchParams(location.search).get('write');
if (value !== null) {
  await check('storage-write', () => {
    localStorage.setItem('velmora.probe', value);
    return localStorage.getItem('velmora.probe') === value || 'not stored';
  });
} else {
  await report(`STORED ${localStorage.getItem('velmora.probe')}`);
}
await quit();
