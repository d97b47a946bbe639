// The record files in the browser's IndexedDB, as a list of chunks: an append stores its own bytes as a
// chunk and moves the file's length, so its cost never grows with the file, and a read fetches only the
// chunks under the bytes asked. A file's length and generation live under its name in `files`; its chunks
// under [name, generation, offset of their first byte] in `chunks`. Emptying or replacing a file starts a
// new generation, so a load can write its chunks bit by bit and make them the file in one step.
//
// No transaction can stay open while the game waits, and without navigator.locks (a page that is no
// secure context) nothing keeps another tab out: an append can be made to wait for a length, and is then
// refused when the file is no longer that long, so the game reads the table again and places its entry
// anew.
'use strict';
window.glimmerquakeRecordStore = (() => {
  const store = {
    db: null,
    lockName: (path) => 'glimmerquake ' + path,
    // The chunks a load writes at a time.
    loadChunkBytes: 1 << 20,

    open() {
      return new Promise((resolve, reject) => {
        const opening = indexedDB.open('glimmerquake', 2);
        opening.onupgradeneeded = (event) => upgrade(opening.result, opening.transaction, event.oldVersion);
        opening.onsuccess = () => { store.db = opening.result; resolve(); };
        opening.onerror = () => reject(opening.error);
      });
    },
    // The file's length and generation, or null when there is none.
    async length(path) {
      return (await request(['files'], 'readonly', (t) => t.objectStore('files').get(path))) || null;
    },
    // Up to `count` bytes from `offset` of the file's generation (its current one when null).
    async read(path, offset, count, generation = null) {
      return run(['files', 'chunks'], 'readonly', (t, done) => {
        t.objectStore('files').get(path).onsuccess = (event) => {
          const file = event.target.result;
          if (!file || offset >= file.length || count <= 0) return done(new Uint8Array(0));
          if (generation !== null && file.generation !== generation) return done(new Uint8Array(0));
          readChunks(t.objectStore('chunks'), path, file, offset, Math.min(count, file.length - offset), done);
        };
      });
    },
    async readAll(path) {
      const file = await store.length(path);
      return file === null ? null : store.read(path, 0, file.length, file.generation);
    },
    // Makes an empty file unless there is one; true when this call made it.
    async make(path) {
      return run(['files'], 'readwrite', (t, done) => {
        const files = t.objectStore('files');
        files.get(path).onsuccess = (event) => {
          if (event.target.result) return done(false);
          files.put({length: 0, generation: 1}, path);
          done(true);
        };
      });
    },
    // Empties the file, or makes it: a new generation without chunks.
    async create(path) {
      return replace(path, 0, null);
    },
    // Appends the bytes at the file's end; with `expect` ({length, generation}) only while the file is still
    // that long (in that generation, unless it is null). True when they were appended.
    async append(path, bytes, expect = null) {
      return run(['files', 'chunks'], 'readwrite', (t, done) => {
        const files = t.objectStore('files');
        files.get(path).onsuccess = (event) => {
          const file = event.target.result || {length: 0, generation: 1};
          if (expect !== null && (file.length !== expect.length ||
                                  (expect.generation !== null && file.generation !== expect.generation))) {
            return done(false);
          }
          if (bytes.length > 0) t.objectStore('chunks').put(bytes, [path, file.generation, file.length]);
          files.put({length: file.length + bytes.length, generation: file.generation}, path);
          done(true);
        };
      });
    },
    // Cuts the file back to `length` bytes: the chunks beyond go, and the one the cut falls into is shortened.
    async cut(path, length) {
      return run(['files', 'chunks'], 'readwrite', (t, done) => {
        const files = t.objectStore('files');
        const chunks = t.objectStore('chunks');
        files.get(path).onsuccess = (event) => {
          const file = event.target.result;
          if (!file || file.length <= length) return done();
          const last = IDBKeyRange.bound([path, file.generation, 0], [path, file.generation, length], false, true);
          chunks.openCursor(last, 'prev').onsuccess = (found) => {
            const cursor = found.target.result;
            if (cursor && cursor.key[2] + cursor.value.length > length) {
              cursor.update(cursor.value.slice(0, length - cursor.key[2]));
            }
            chunks.delete(IDBKeyRange.bound([path, file.generation, length], [path, file.generation, Infinity]));
            files.put({length, generation: file.generation}, path);
            done();
          };
        };
      });
    },
    // Replaces the file with a File's bytes, read and stored a chunk at a time; only once they are all
    // stored are they the file. Until then, and when anything fails, the stored file is as it was.
    async load(path, source) {
      const current = await store.length(path);
      const generation = await freshGeneration(path, current);
      try {
        for (let offset = 0; offset < source.size; offset += store.loadChunkBytes) {
          const bytes = new Uint8Array(await source.slice(offset, offset + store.loadChunkBytes).arrayBuffer());
          await request(['chunks'], 'readwrite', (t) => t.objectStore('chunks').put(bytes, [path, generation, offset]));
        }
        await replace(path, source.size, generation);
      } catch (error) {
        await dropGeneration(path, generation).catch(() => {});
        throw error;
      }
    },
  };

  // Version 1 kept each file whole under its name in `files`: each becomes a file of one chunk.
  function upgrade(db, transaction, oldVersion) {
    const chunks = db.createObjectStore('chunks');
    if (oldVersion < 1) {
      db.createObjectStore('files');
      return;
    }
    const files = transaction.objectStore('files');
    files.openCursor().onsuccess = (event) => {
      const cursor = event.target.result;
      if (!cursor) return;
      const bytes = new Uint8Array(cursor.value);
      if (bytes.length > 0) chunks.put(bytes, [cursor.key, 1, 0]);
      cursor.update({length: bytes.length, generation: 1});
      cursor.continue();
    };
  }

  // One transaction whose work answers through done(value); the answer once it has committed.
  function run(storeNames, mode, work) {
    return new Promise((resolve, reject) => {
      const transaction = store.db.transaction(storeNames, mode);
      let answer;
      transaction.oncomplete = () => resolve(answer);
      transaction.onerror = transaction.onabort = () => reject(transaction.error);
      work(transaction, (value) => { answer = value; });
    });
  }

  function request(storeNames, mode, work) {
    return run(storeNames, mode, (t, done) => {
      const asked = work(t);
      asked.onsuccess = () => done(asked.result);
    });
  }

  // The chunks from the one that holds `offset` on, copied into one array of `count` bytes.
  function readChunks(chunks, path, file, offset, count, done) {
    const bytes = new Uint8Array(count);
    const end = offset + count;
    const first = IDBKeyRange.bound([path, file.generation, 0], [path, file.generation, offset]);
    chunks.openCursor(first, 'prev').onsuccess = (found) => {
      const start = found.target.result ? found.target.result.key[2] : offset;
      const range = IDBKeyRange.bound([path, file.generation, start], [path, file.generation, end], false, true);
      chunks.openCursor(range).onsuccess = (event) => {
        const cursor = event.target.result;
        if (!cursor) return done(bytes);
        const at = cursor.key[2];
        const from = Math.max(offset, at);
        const to = Math.min(end, at + cursor.value.length);
        if (to > from) bytes.set(cursor.value.subarray(from - at, to - at), from - offset);
        cursor.continue();
      };
    };
  }

  // A generation no file of the path has used.
  function freshGeneration(path, current) {
    return (current ? current.generation : 0) + 1 + Math.floor(Math.random() * 1e9);
  }

  async function dropGeneration(path, generation) {
    await request(['chunks'], 'readwrite', (t) =>
      t.objectStore('chunks').delete(IDBKeyRange.bound([path, generation, 0], [path, generation, Infinity])));
  }

  // Makes the generation (its chunks already stored; a fresh one when null) the file, `length` bytes long,
  // and lets the one before it go, in one transaction.
  function replace(path, length, generation) {
    return run(['files', 'chunks'], 'readwrite', (t, done) => {
      const files = t.objectStore('files');
      files.get(path).onsuccess = (event) => {
        const before = event.target.result;
        const next = generation !== null ? generation : (before ? before.generation : 0) + 1;
        if (before && before.generation !== next) {
          t.objectStore('chunks').delete(
            IDBKeyRange.bound([path, before.generation, 0], [path, before.generation, Infinity]));
        }
        files.put({length, generation: next}, path);
        done();
      };
    });
  }

  return store;
})();
