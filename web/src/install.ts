// The page as an app the browser installs, where a web server serves it:
// the build links the app manifest (its icons, and the database files it
// opens from the system's file manager) and writes the service worker that
// keeps the page for the network's absence (src/sw.ts). The single file,
// opened from the disk, has no manifest and registers no worker.

// The File Handling API is not in TypeScript's DOM library yet.
interface LaunchParams {
  readonly files: readonly FileSystemHandle[];
}
interface LaunchQueue {
  setConsumer(consumer: (params: LaunchParams) => void): void;
}

/**
 * Registers the service worker when the page is the installable build
 * served over HTTP(S), and hands open each database file the system
 * launches the installed app with (a double click in the file manager).
 */
export function becomeInstallable(open: (file: File, handle: FileSystemFileHandle) => void): void {
  const served = location.protocol === 'https:' || location.protocol === 'http:';
  if (served && 'serviceWorker' in navigator && document.querySelector('link[rel="manifest"]') !== null) {
    // Without the worker the page works as before, only not offline.
    navigator.serviceWorker.register('./sw.js').catch(() => undefined);
  }
  const queue = (window as unknown as { launchQueue?: LaunchQueue }).launchQueue;
  queue?.setConsumer((params) => {
    const first = params.files[0];
    if (first === undefined || first.kind !== 'file') return;
    const handle = first as FileSystemFileHandle;
    void handle.getFile().then(
      (file) => open(file, handle),
      () => undefined,
    );
  });
}
