// The record files, in the page's IndexedDB store (Module.page.records, web/record_store.js), under the
// browser's locks where it has them (navigator.locks, in a secure context only). Every call waits for the
// store; a handle remembers the generation it last saw the file in, so that an append made to wait for a
// length is refused when the file was replaced meanwhile.
mergeInto(LibraryManager.library, {
  $GQRecords__deps: ['$GQ'],
  $GQRecords: {
    // Each handle's lock, held until let go.
    held: null,
    // Each handle's last look at its file: {length, generation}.
    seen: null,

    attach: function() {
      // The library's objects are written out as source: a Map must be made here.
      GQRecords.held = new Map();
      GQRecords.seen = new Map();
    },
    detach: function() {
      GQRecords.held.forEach(function(release) { release(); });
      GQRecords.held.clear();
    },
    release: function(handle) {
      var release = GQRecords.held.get(handle);
      if (release) {
        GQRecords.held.delete(handle);
        release();
      }
    },
    // Waits for the store's answer to work(store, path); failed, the game is answered `failure`.
    wait: function(path, work, answer, failure) {
      var name = UTF8ToString(path);
      return Asyncify.handleSleep(function(wakeUp) {
        work(Module['page'].records, name).then(function(value) { wakeUp(answer(value)); },
                                                function() { wakeUp(failure); });
      });
    },
  },

  // The file's length, or -1 when there is none; -2 when the store cannot be read.
  gq_file_length__deps: ['$GQRecords'],
  gq_file_length: function(handle, path) {
    return GQRecords.wait(path, function(records, name) { return records.length(name); }, function(file) {
      if (file === null) return -1;
      if (handle > 0) GQRecords.seen.set(handle, {length: file.length, generation: file.generation});
      return file.length;
    }, -2);
  },

  // Copies up to `count` bytes from `offset`; answers how many, or -1 when the store cannot be read.
  gq_file_read__deps: ['$GQRecords'],
  gq_file_read: function(path, offset, target, count) {
    return GQRecords.wait(path, function(records, name) { return records.read(name, offset, count); }, function(bytes) {
      HEAPU8.set(bytes, target);
      return bytes.length;
    }, -1);
  },

  // Makes an empty file unless there is one: 1 when this call made it, 0 when one was there, -1 refused.
  gq_file_make__deps: ['$GQRecords'],
  gq_file_make: function(path) {
    return GQRecords.wait(path, function(records, name) { return records.make(name); },
                          function(made) { return made ? 1 : 0; }, -1);
  },

  // Empties the file or makes it; 0, or 1 when the store refused.
  gq_file_create__deps: ['$GQRecords'],
  gq_file_create: function(handle, path) {
    return GQRecords.wait(path, function(records, name) {
      return records.create(name).then(function() { return records.length(name); });
    }, function(file) {
      GQRecords.seen.set(handle, {length: file.length, generation: file.generation});
      return 0;
    }, 1);
  },

  gq_file_cut__deps: ['$GQRecords'],
  gq_file_cut: function(handle, path, length) {
    return GQRecords.wait(path, function(records, name) { return records.cut(name, length); }, function() {
      var seen = GQRecords.seen.get(handle);
      if (seen && seen.length > length) seen.length = length;
      return 0;
    }, 1);
  },

  // Appends the bytes: at the file's end whatever its length when `expected` is below 0, and otherwise
  // only while the file is `expected` bytes long in the generation the handle last saw. 0 appended,
  // 1 refused by the store (nothing of them is stored), 2 not appended: another tab wrote meanwhile.
  gq_file_append__deps: ['$GQRecords'],
  gq_file_append: function(handle, path, bytes, count, expected) {
    var copy = HEAPU8.slice(bytes, bytes + count);
    var seen = GQRecords.seen.get(handle);
    var expect = expected >= 0 ? {length: expected, generation: seen ? seen.generation : null} : null;
    return GQRecords.wait(path, function(records, name) { return records.append(name, copy, expect); },
                          function(appended) {
                            if (!appended) return 2;
                            if (seen) seen.length += count;
                            return 0;
                          }, 1);
  },

  // Waits for the browser's lock on the file (shared or exclusive) for this handle; 0. Without the
  // browser's locks there is nothing to wait for, and an append that must find the file as the game read
  // it checks that itself.
  gq_file_lock__deps: ['$GQRecords'],
  gq_file_lock: function(handle, path, exclusive) {
    var name = UTF8ToString(path);
    return Asyncify.handleSleep(function(wakeUp) {
      GQRecords.release(handle);
      if (!navigator.locks) {
        Promise.resolve().then(function() { wakeUp(0); });
        return;
      }
      navigator.locks.request(Module['page'].records.lockName(name), {mode: exclusive ? 'exclusive' : 'shared'},
                              function() {
                                return new Promise(function(release) {
                                  GQRecords.held.set(handle, release);
                                  wakeUp(0);
                                });
                              });
    });
  },

  gq_file_unlock__deps: ['$GQRecords'],
  gq_file_unlock: function(handle) {
    GQRecords.release(handle);
    GQRecords.seen.delete(handle);
  },
});
