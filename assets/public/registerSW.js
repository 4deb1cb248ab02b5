// Registers the offline-cache worker once the page has loaded. Only a page served over http or https
// can have one; under the desktop host's own scheme nothing is registered. A failed registration
// leaves the page without offline cache and is not an error of the page.
if ('serviceWorker' in navigator && /^https?:$/.test(window.location.protocol)) {
  window.addEventListener('load', function () {
    navigator.serviceWorker.register('/sw.js', { scope: '/' }).catch(function () {});
  });
}
