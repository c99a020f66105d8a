// The page's side of the game, ahead of the compiled code.
//
// Saves: the game writes its save folders (/pimbo/data, /pimbo/config) in memory, with the same
// temporary-file, rename and journal steps as on the desktop. After each frame that changed them
// the page copies the whole /pimbo tree to IndexedDB in one transaction, so the browser holds the
// files as one frame left them, never half of a change: a tab closed mid-purchase comes back with
// the purchase whole or not at all (a journal it holds is replayed at start, as on the desktop).
// Before the game starts, the files are read back.
var pimboStorage = (function () {
  var DB = 'pimbo', STORE = 'files', ROOT = '/pimbo';
  var db = null, told = {};
  var self = { kept: 0, failed: 0, pending: 0 };

  function once(kind, text) {
    if (told[kind]) return;
    told[kind] = true;
    console.error('pimbo: ' + text);
  }

  function open() {
    return new Promise(function (resolve, reject) {
      if (typeof indexedDB === 'undefined') return reject(new Error('this browser has no IndexedDB'));
      var req = indexedDB.open(DB, 1);
      req.onupgradeneeded = function () { req.result.createObjectStore(STORE); };
      req.onsuccess = function () { resolve(req.result); };
      req.onerror = function () { reject(req.error); };
    });
  }

  // Every file under ROOT, path to contents, read in one go.
  function snapshot() {
    var files = {};
    (function walk(dir) {
      FS.readdir(dir).forEach(function (name) {
        if (name === '.' || name === '..') return;
        var path = dir + '/' + name;
        var mode = FS.stat(path).mode;
        if (FS.isDir(mode)) walk(path);
        else if (FS.isFile(mode)) files[path] = FS.readFile(path);
      });
    })(ROOT);
    return files;
  }

  function makeFolders(path) {
    var parts = path.split('/').slice(1, -1), at = '';
    parts.forEach(function (p) {
      at += '/' + p;
      try { FS.mkdir(at); } catch (e) { /* there already */ }
    });
  }

  self.load = function () {
    FS.mkdir(ROOT);
    return open().then(function (opened) {
      db = opened;
      return new Promise(function (resolve, reject) {
        var tx = db.transaction(STORE, 'readonly'), store = tx.objectStore(STORE);
        var req = store.openCursor();
        req.onsuccess = function () {
          var cursor = req.result;
          if (!cursor) return;
          makeFolders(cursor.key);
          FS.writeFile(cursor.key, cursor.value);
          cursor.continue();
        };
        tx.oncomplete = function () { resolve(); };
        tx.onerror = function () { reject(tx.error); };
      });
    });
  };

  // Copies the save folders as they are now; the browser has them once the transaction completes.
  self.keep = function () {
    if (!db) return;
    var files = snapshot();
    var tx;
    try {
      tx = db.transaction(STORE, 'readwrite', { durability: 'strict' });
    } catch (e) {
      self.failed++;
      return once('keep', 'the browser did not keep the saves: ' + e);
    }
    var store = tx.objectStore(STORE);
    store.clear();
    Object.keys(files).forEach(function (path) { store.put(files[path], path); });
    self.pending++;
    tx.oncomplete = function () { self.pending--; self.kept++; };
    tx.onabort = tx.onerror = function () {
      self.pending--;
      self.failed++;
      once('keep', 'the browser did not keep the saves: ' + (tx.error || 'aborted'));
    };
  };

  return self;
})();
Module['pimboStorage'] = pimboStorage;

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  Module['FS'] = FS;  // for the page's tests, which read the saves
  ENV.PIMBO_ASSET_DIR = '/assets';
  ENV.XDG_DATA_HOME = '/pimbo/data';
  ENV.XDG_CONFIG_HOME = '/pimbo/config';
  // The page's languages in the player's order, read as a desktop's LANGUAGE list.
  if (typeof navigator == 'object' && navigator.languages && navigator.languages.length)
    ENV.LANGUAGE = navigator.languages.join(':');
  addRunDependency('pimbo-saves');
  pimboStorage.load().then(function () {
    removeRunDependency('pimbo-saves');
  }, function (e) {
    console.error('pimbo: saves cannot be kept in this browser (' + e + '); playing without them');
    removeRunDependency('pimbo-saves');
  });
});
