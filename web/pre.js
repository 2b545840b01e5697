// Runs before the game's main: the save folder on IndexedDB, loaded first, written back
// after every burst of writes and when the page is hidden or left.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  let flushing = false;
  let again = false;
  let scheduled = false;
  // One write-back at a time; a request during one runs once it ends.
  function flush() {
    scheduled = false;
    if (flushing) {
      again = true;
      return;
    }
    flushing = true;
    FS.syncfs(false, function (err) {
      flushing = false;
      if (err) console.error('ropegame: the save could not be written to IndexedDB: ' + err);
      if (again) {
        again = false;
        flush();
      }
      Module.rgSaveFlushes = (Module.rgSaveFlushes || 0) + 1;
    });
  }
  Module.rgFlush = flush;
  // The writes of one frame are one burst: flushed once the frame is over.
  function dirty(path) {
    if (scheduled || typeof path !== 'string' || !path.startsWith('/save/')) return;
    scheduled = true;
    setTimeout(flush, 0);
  }
  for (const name of ['write', 'rename', 'unlink', 'truncate', 'ftruncate', 'mkdir', 'rmdir']) {
    const original = FS[name];
    FS[name] = function (target) {
      const result = original.apply(this, arguments);
      if (name === 'ftruncate') {
        const stream = FS.getStream(target);
        dirty(stream && stream.path);
      } else {
        dirty(typeof target === 'string' ? target : target && target.path);
      }
      return result;
    };
  }
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') flush();
  });
  window.addEventListener('pagehide', flush);

  addRunDependency('ropegame-save');
  FS.syncfs(true, function (err) {
    if (err) console.error('ropegame: the save could not be read from IndexedDB: ' + err);
    removeRunDependency('ropegame-save');
  });
});
