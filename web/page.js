// The page's side of the game, run before the program starts (linked in as its pre-js): the data
// folder in IndexedDB and the one tab that plays on it, the notice while loading or when the game
// cannot run, and the hook tests use to find the controls and read the game's values, as scripted
// play does on the desktop.

Module.canvas = document.getElementById("game");

(function () {
    const notice = document.getElementById("notice");
    function say(text, failed) {
        notice.textContent = text;
        notice.classList.toggle("failed", Boolean(failed));
        notice.hidden = false;
    }
    // A word for the player that goes away by itself; the game plays on under it.
    const banner = document.getElementById("banner");
    let bannerTimer;
    function tell(text) {
        banner.textContent = text;
        banner.hidden = false;
        clearTimeout(bannerTimer);
        bannerTimer = setTimeout(function () { banner.hidden = true; }, 8000);
    }

    // The data folder lives in IndexedDB, one record a file keyed by its path ({timestamp, mode,
    // contents}, in the database named after the mount point, as earlier pages kept it). The page
    // owns the whole path: it fills the folder before the game starts and writes back what changed
    // after every save; every failure is caught, told once in the banner and retried with backoff.
    const Database = "/data";
    const Files = "FILE_DATA";
    const DatabaseVersion = 21;
    // An open that never answers leaves the game in memory after this long.
    const OpenLimitMs = 5000;
    const RetryFirstMs = 1000;
    const RetryLastMs = 30000;
    // One tab at a time plays on the folder; a second one waits for the first to close.
    const FolderLock = "zoo-isles-data-folder";

    let db = null;
    // Memory only: no IndexedDB, or its progress could not be read (writing would put this game
    // over it); nothing is written for the rest of the session.
    let memoryOnly = false;
    // The folder was filled from IndexedDB: from then on it is this page's to write.
    let ready = false;
    // What IndexedDB holds as far as this page knows: path -> the node, time and size written.
    const stored = new Map();
    let flushing = false;
    let again = false;
    let waiting = [];
    let retryTimer = null;
    let retryMs = RetryFirstMs;
    let failing = false;

    function openDatabase() {
        return new Promise(function (resolve, reject) {
            let settled = false;
            const limit = setTimeout(function () {
                settled = true;
                reject(new Error("IndexedDB did not answer within " + OpenLimitMs / 1000 + " s"));
            }, OpenLimitMs);
            function settle(error, opened) {
                if (settled) {
                    // Too late: the game went on without it.
                    if (opened) {
                        opened.close();
                    }
                    return;
                }
                settled = true;
                clearTimeout(limit);
                error ? reject(error) : resolve(opened);
            }
            let request;
            try {
                request = window.indexedDB.open(Database, DatabaseVersion);
            } catch (error) {
                settle(error);
                return;
            }
            request.onupgradeneeded = function () {
                const files = request.result.objectStoreNames.contains(Files)
                    ? request.transaction.objectStore(Files)
                    : request.result.createObjectStore(Files);
                if (!files.indexNames.contains("timestamp")) {
                    files.createIndex("timestamp", "timestamp", { unique: false });
                }
            };
            request.onsuccess = function () {
                const opened = request.result;
                // Another page asks for a newer layout: let it, and open again when next needed.
                opened.onversionchange = function () {
                    opened.close();
                    if (db === opened) {
                        db = null;
                    }
                };
                opened.onclose = function () {
                    if (db === opened) {
                        db = null;
                    }
                };
                settle(null, opened);
            };
            request.onerror = function (event) {
                event.preventDefault();
                settle(request.error || new Error("IndexedDB refused to open"));
            };
        });
    }

    // Resolves when the transaction lands; rejects with why it did not (an error event, an abort, a
    // throw while it was being filled).
    function transact(mode, fill) {
        return new Promise(function (resolve, reject) {
            let transaction;
            try {
                transaction = db.transaction(Files, mode);
                const result = fill(transaction.objectStore(Files));
                transaction.oncomplete = function () { resolve(result); };
            } catch (error) {
                try {
                    transaction && transaction.abort();
                } catch (ignored) {
                    // Already finished or aborted.
                }
                reject(error);
                return;
            }
            // A request's error event is left to abort the transaction, so that nothing lands in part.
            transaction.onabort = function () {
                reject(transaction.error || new Error("the browser aborted the write"));
            };
        });
    }

    function folderFiles() {
        const FS = Module.FS;
        const found = new Map();
        (function walk(folder) {
            for (const name of FS.readdir(folder)) {
                if (name === "." || name === "..") {
                    continue;
                }
                const path = folder + "/" + name;
                const node = FS.lookupPath(path).node;
                if (FS.isDir(node.mode)) {
                    walk(path);
                } else if (FS.isFile(node.mode)) {
                    found.set(path, node);
                }
            }
        })("/data");
        return found;
    }

    function fillFolder(records) {
        const FS = Module.FS;
        for (const entry of records) {
            const path = entry[0];
            const record = entry[1];
            if (!record || !record.contents || !FS.isFile(record.mode)) {
                continue;
            }
            FS.mkdirTree(path.slice(0, path.lastIndexOf("/")));
            FS.writeFile(path, record.contents);
            const node = FS.lookupPath(path).node;
            stored.set(path, { node: node, time: FS.stat(path).mtime.getTime(), size: record.contents.length });
        }
    }

    function fail(error) {
        console.warn("Zoo Isles: the browser did not keep the progress:", error);
        if (!failing) {
            failing = true;
            tell("This browser could not keep your progress (its storage may be full). The game keeps trying.");
        }
        if (error && (error.name === "InvalidStateError" || !db)) {
            db = null;
        }
        clearTimeout(retryTimer);
        retryTimer = setTimeout(function () {
            retryTimer = null;
            flush();
        }, retryMs);
        retryMs = Math.min(RetryLastMs, retryMs * 2);
    }

    function landed() {
        retryMs = RetryFirstMs;
        if (failing) {
            failing = false;
            tell("Your progress is kept again.");
        }
    }

    // Writes what changed in the folder since the last write that landed, in one transaction. It is
    // made at once (no wait once the database is open), so a write asked for later lands after it.
    async function writeChanges() {
        if (!db) {
            db = await openDatabase();
        }
        const FS = Module.FS;
        const files = folderFiles();
        const changed = [];
        for (const entry of files) {
            const path = entry[0];
            const stat = FS.stat(path);
            const mark = { node: entry[1], time: stat.mtime.getTime(), size: stat.size };
            const last = stored.get(path);
            if (!last || last.node !== mark.node || last.time !== mark.time || last.size !== mark.size) {
                changed.push([path, mark]);
            }
        }
        const removed = [...stored.keys()].filter(function (path) { return !files.has(path); });
        if (!changed.length && !removed.length) {
            return;
        }
        await transact("readwrite", function (store) {
            for (const entry of changed) {
                const path = entry[0];
                const stat = FS.stat(path);
                store.put({ timestamp: stat.mtime, mode: stat.mode, contents: FS.readFile(path) }, path);
            }
            for (const path of removed) {
                store.delete(path);
            }
        });
        changed.forEach(function (entry) { stored.set(entry[0], entry[1]); });
        removed.forEach(function (path) { stored.delete(path); });
    }

    // One write at a time; a request during one runs once it is done, and while writes fail the
    // retry's timer runs the next. Leaving the page (`now`) writes at once, beside one under way.
    async function flush(now) {
        if (memoryOnly || !ready) {
            settleWaiting();
            return;
        }
        if (now && flushing) {
            writeChanges().catch(function (error) {
                console.warn("Zoo Isles: the browser did not keep the last progress:", error);
            });
            return;
        }
        if (flushing || (retryTimer && !now)) {
            again = true;
            return;
        }
        clearTimeout(retryTimer);
        retryTimer = null;
        flushing = true;
        again = false;
        try {
            await writeChanges();
            flushing = false;
            landed();
        } catch (error) {
            flushing = false;
            again = false;
            fail(error);
            return;
        }
        if (again) {
            flush();
            return;
        }
        settleWaiting();
    }

    function settleWaiting() {
        const done = waiting;
        waiting = [];
        done.forEach(function (resolve) { resolve(); });
    }

    function playFromMemory(text) {
        memoryOnly = true;
        tell(text);
    }

    // Fills the folder from IndexedDB, then lets the program start.
    async function load() {
        if (!window.indexedDB) {
            playFromMemory("This browser does not let the game keep your progress: it starts anew each time.");
            return;
        }
        try {
            db = await openDatabase();
        } catch (error) {
            console.warn("Zoo Isles: the browser's storage did not open:", error);
            playFromMemory(/did not answer/.test(error.message)
                ? "This browser's storage did not answer: the game plays from memory and keeps nothing this time."
                : "This browser does not let the game keep your progress: it starts anew each time.");
            return;
        }
        try {
            const records = await transact("readonly", function (store) {
                const keys = store.getAllKeys();
                const values = store.getAll();
                return { keys: keys, values: values };
            });
            fillFolder(records.keys.result.map(function (key, i) { return [String(key), records.values.result[i]]; }));
            ready = true;
        } catch (error) {
            console.warn("Zoo Isles: the saved progress could not be read:", error);
            playFromMemory("Your saved progress could not be read from this browser's storage: the game plays from memory and keeps nothing this time.");
        }
    }

    // Runs `then` once this tab is the one that plays on the folder: at once, or when the tab that
    // has it closes. A browser without Web Locks plays at once, as before.
    function holdTheFolder(then) {
        if (!navigator.locks) {
            then();
            return;
        }
        const forever = new Promise(function () {});
        let went = false;
        function go() {
            if (!went) {
                went = true;
                then();
            }
        }
        // A page whose locks are refused (an opaque origin) plays as one without them.
        function refused(error) {
            console.warn("Zoo Isles: no lock on the data folder:", error);
            go();
        }
        navigator.locks.request(FolderLock, { ifAvailable: true }, function (lock) {
            if (lock) {
                go();
                return forever;
            }
            notice.hidden = true;
            banner.textContent = "Zoo Isles is open in another tab. It goes on here once that tab is closed.";
            banner.hidden = false;
            clearTimeout(bannerTimer);
            navigator.locks.request(FolderLock, function () {
                tell("The other tab was closed: the game goes on here.");
                notice.hidden = false;
                go();
                return forever;
            }).catch(refused);
            return undefined;
        }).catch(refused);
    }

    Module.preRun = Module.preRun || [];
    Module.preRun.push(function () {
        Module.FS.mkdir("/data");
        Module.addRunDependency("zoo-data");
        holdTheFolder(function () {
            load().finally(function () { Module.removeRunDependency("zoo-data"); });
        });
    });

    // The program has started (its main has run): the hook may call it.
    let startedAt;
    const started = new Promise(function (resolve) { startedAt = resolve; });
    Module.postRun = Module.postRun || [];
    Module.postRun.push(function () { startedAt(); });

    let firstFrameAt;
    const firstFrame = new Promise(function (resolve) { firstFrameAt = resolve; });
    Module.zooFlush = function () { flush(); };
    Module.zooFirstFrame = function () {
        notice.hidden = true;
        firstFrameAt(performance.now());
    };
    Module.zooFail = function (message) {
        say("Zoo Isles cannot run here. " + message, true);
        console.error("Zoo Isles: " + message);
    };
    // The last chance to write: now, whatever the retry's timer says.
    window.addEventListener("pagehide", function () { flush(true); });
    // The program could not start or stopped (a browser without the WebAssembly features it needs,
    // a download cut short): the player is told instead of seeing "Loading" for ever.
    Module.onAbort = function (what) {
        say("Zoo Isles cannot run in this browser (" + String(what) + ").", true);
    };

    // Reminders: the game keeps them in notifications.json, as on a desktop. While the page is hidden
    // but still open, each is shown as a Web Notification when it falls due, if the player allowed
    // it. The page asks only on a tap, and only once the game has had reminders to give: never on load.
    let reminderTimers = [];
    let remindersWanted = false;
    function scheduledReminders() {
        try {
            const file = Module.zooDataFolder + "/notifications.json";
            const list = JSON.parse(Module.FS.readFile(file, { encoding: "utf8" })).notifications;
            return Array.isArray(list) ? list : [];
        } catch (error) {
            return [];
        }
    }
    document.addEventListener("visibilitychange", function () {
        reminderTimers.forEach(clearTimeout);
        reminderTimers = [];
        if (!document.hidden || !Module.zooDataFolder) {
            return;
        }
        // After the game's own pause, which schedules the reminders.
        setTimeout(function () {
            for (const reminder of scheduledReminders()) {
                remindersWanted = true;
                const due = Date.parse(reminder.deliveryTime) - Date.now();
                if (!(due >= 0) || due > 0x7fffffff || typeof reminder.title !== "string") {
                    continue;
                }
                reminderTimers.push(setTimeout(function () {
                    if (document.hidden && window.Notification && Notification.permission === "granted") {
                        new Notification(reminder.title, { body: String(reminder.body || ""), tag: String(reminder.channel) });
                    }
                }, due));
            }
        }, 0);
    });
    document.addEventListener("pointerup", function () {
        if (remindersWanted && window.Notification && Notification.permission === "default") {
            remindersWanted = false;
            Notification.requestPermission().catch(function () {});
        }
    }, true);

    // The analytics upload: the game keeps its events in analytics.jsonl (its outbox) and says where
    // they go once the player consents; the page posts them as the desktop does. One request at a time,
    // batches of at most 50, acknowledged only on a 2xx; on hide a beacon sends what waits, which the
    // server removes by event_id if the next visible upload sends it again.
    const UploadBatchEvents = 50;
    // A test may make the 30 s shorter (?analyticsIntervalMs=N); players always get 30 s.
    const UploadIntervalMs = Number(new URLSearchParams(location.search).get("analyticsIntervalMs")) || 30000;
    const UploadRetryFirstMs = 1000;
    const UploadRetryLastMs = 300000;
    // Browsers refuse keepalive bodies past 64 KB (all of them in flight together).
    const KeepaliveLimit = 60000;
    const upload = { inFlight: false, flush: false, failures: 0, retryAt: 0, lastSent: performance.now(),
                     timer: null, failing: false, beaconedSeq: 0 };

    // Into the game's log (player.log, and the console as every line of it).
    function uploadNote(warning, text) {
        Module.ccall("zoo_analytics_note", null, ["number", "string"], [warning ? 1 : 0, text]);
    }
    function uploadEndpoint() {
        return Module.calledRun ? Module.ccall("zoo_analytics_endpoint", "string", [], []) : "";
    }
    function nextUploadBatch() {
        const reply = Module.ccall("zoo_analytics_batch", "string", [], []);
        const end = reply.indexOf("\n");
        const [lastSeq, count] = reply.slice(0, end).split(" ").map(Number);
        return { lastSeq: lastSeq, count: count, lines: reply.slice(end + 1) };
    }
    async function gzipped(text) {
        if (typeof CompressionStream !== "function") {
            return null;
        }
        const stream = new Blob([text]).stream().pipeThrough(new CompressionStream("gzip"));
        return new Uint8Array(await new Response(stream).arrayBuffer());
    }
    // Between half and all of 1 s doubled per failure up to 5 min, so many players do not come back in step.
    function uploadRetryMs(failures) {
        const delay = Math.min(UploadRetryLastMs, UploadRetryFirstMs * Math.pow(2, Math.min(failures - 1, 20)));
        return delay / 2 + Math.random() * (delay / 2);
    }

    // "sent", "dropped" (a 4xx the server will never take) or "failed" (tried again later).
    async function postBatch(address, batch) {
        const headers = { "Content-Type": "application/x-ndjson" };
        let body = new TextEncoder().encode(batch.lines);
        const packed = await gzipped(batch.lines);
        if (packed) {
            body = packed;
            headers["Content-Encoding"] = "gzip";
        }
        let status = 0;
        let why = "";
        try {
            const answer = await fetch(address, { method: "POST", keepalive: body.length <= KeepaliveLimit,
                                                  headers: headers, body: body, credentials: "omit",
                                                  cache: "no-store" });
            status = answer.status;
        } catch (error) {
            why = String(error && error.message || error);
        }
        const range = "seq " + (batch.lastSeq + 1 - batch.count) + " to " + batch.lastSeq;
        if (status === 0 || status === 408 || status === 429 || status >= 500 || status < 200 || (status >= 300 && status < 400)) {
            if (!upload.failing) {
                upload.failing = true;
                uploadNote(true, "Analytics: uploading to " + address + " failed (" +
                    (status === 0 ? why : "HTTP " + status + " from the server") +
                    "); the events wait in the outbox and are sent again later");
            }
            return "failed";
        }
        Module.ccall("zoo_analytics_acknowledge", null, ["number"], [batch.lastSeq]);
        if (upload.failing) {
            upload.failing = false;
            uploadNote(false, "Analytics: uploading to " + address + " works again");
        }
        if (status >= 400) {
            uploadNote(true, "Analytics: the server refused " + batch.count + " events (" + range + ") with HTTP " +
                status + "; they are dropped, not sent again");
            return "dropped";
        }
        return "sent";
    }

    async function uploadOne(address) {
        upload.inFlight = true;
        let outcome = "failed";
        try {
            const batch = nextUploadBatch();
            outcome = batch.count ? await postBatch(address, batch) : "nothing";
        } catch (error) {
            uploadNote(true, "Analytics: " + String(error && error.message || error));
        }
        upload.inFlight = false;
        upload.lastSent = performance.now();
        if (outcome === "failed") {
            upload.failures += 1;
            upload.retryAt = upload.lastSent + uploadRetryMs(upload.failures);
            upload.flush = false;
        } else {
            upload.failures = 0;
            upload.retryAt = 0;
            if (outcome === "nothing" || !Module.ccall("zoo_analytics_waiting", "number", [], [])) {
                upload.flush = false;
            }
        }
        considerUpload();
    }

    // Sends the next batch when one is due (50 waiting, 30 s since the last, or a flush) and no retry
    // is pending; else sleeps until one could be. Uploads off (no endpoint, no consent): nothing runs
    // until the game wakes it.
    function considerUpload() {
        clearTimeout(upload.timer);
        upload.timer = null;
        if (upload.inFlight) {
            return;
        }
        const address = uploadEndpoint();
        if (!address) {
            upload.flush = false;
            return;
        }
        const waiting = Module.ccall("zoo_analytics_waiting", "number", [], []);
        const now = performance.now();
        const wanted = waiting > 0 && (upload.flush || waiting >= UploadBatchEvents || now - upload.lastSent >= UploadIntervalMs);
        if (wanted && now >= upload.retryAt) {
            uploadOne(address);
            return;
        }
        const next = waiting > 0 ? Math.max(upload.retryAt, upload.lastSent + UploadIntervalMs) : now + UploadIntervalMs;
        upload.timer = setTimeout(considerUpload, Math.max(1, next - now));
    }
    // Called from inside the game's frame: the work runs after it.
    Module.zooUploadWake = function () { setTimeout(considerUpload, 0); };
    Module.zooUploadFlush = function () {
        upload.flush = true;
        setTimeout(considerUpload, 0);
    };
    Module.zooAnalyticsProblem = function (message) {
        tell("The analytics endpoint set for this page cannot be used: nothing is sent.");
        console.warn("Zoo Isles: " + message);
    };
    // A beacon outlives the page but says nothing of its answer: what it carried stays in the outbox.
    // It is plain text (no gzip, no preflight): a beacon cannot set Content-Encoding.
    function sendUploadBeacon() {
        const address = uploadEndpoint();
        if (!address || !navigator.sendBeacon) {
            return;
        }
        const batch = nextUploadBatch();
        // Hiding and leaving come together when the tab closes: one beacon for the same lines.
        if (!batch.count || batch.lastSeq === upload.beaconedSeq) {
            return;
        }
        if (navigator.sendBeacon(address, new Blob([batch.lines], { type: "text/plain;charset=UTF-8" }))) {
            upload.beaconedSeq = batch.lastSeq;
        } else {
            console.warn("Zoo Isles: the browser refused the analytics beacon; the events are sent next time");
        }
    }
    document.addEventListener("visibilitychange", function () {
        if (document.hidden) {
            sendUploadBeacon();
        }
    });
    window.addEventListener("pagehide", sendUploadBeacon);

    function ask(name, argument) {
        const reply = Module.ccall(name, "string", ["string"], [argument]);
        if (reply.startsWith("!")) {
            throw new Error(reply.slice(1));
        }
        return reply;
    }
    window.zooIsles = {
        firstFrame: firstFrame,
        playing: function () { return Boolean(Module.calledRun) && Module.ccall("zoo_playing", "number", [], []) === 1; },
        // Where a tap on a target lands, in CSS pixels from the canvas's top-left.
        locate: function (target) {
            const [x, y] = ask("zoo_locate", String(target)).split(" ").map(Number);
            return { x: x, y: y };
        },
        query: function (name, ...args) { return ask("zoo_query", [name, ...args].join(" ")); },
        // Draws every frame for that long and times each one to its end.
        measureFrames: function (seconds) {
            Module.ccall("zoo_measure_start", null, [], []);
            return new Promise(function (resolve) {
                setTimeout(function () {
                    const [frames, median, p95, step, build, draw, submit] =
                        Module.ccall("zoo_measure_stop", "string", [], []).split(" ").map(Number);
                    resolve({ frames: frames, medianMs: median, p95Ms: p95,
                              parts: { stepMs: step, buildMs: build, drawMs: draw, submitMs: submit } });
                }, seconds * 1000);
            });
        },
        // The canvas's picture, drawn in parts frame after frame, against the last frame drawn whole.
        redrawnWhole: function () {
            const [differing, pixels] = Module.ccall("zoo_redrawn_whole", "string", [], []).split(" ").map(Number);
            return { differing: differing, pixels: pixels };
        },
        // The layout report (zoo-isles --measure-layout): sampled after every frame from the start on;
        // the report is its summary line, then what misses a rule and the offenders, a line each.
        layoutStart: function () { Module.ccall("zoo_layout_start", null, [], []); },
        layoutReport: function () {
            const reply = Module.ccall("zoo_layout_report", "string", [], []);
            if (reply.startsWith("!")) {
                throw new Error(reply.slice(1));
            }
            return reply;
        },
        // On a page opened with ?scripted: runs lines of scripted play, then lets the page draw.
        play: async function (lines) {
            await started;
            ask("zoo_play", String(lines));
            for (let i = 0; i < 3; ++i) {
                await new Promise(function (resolve) { requestAnimationFrame(resolve); });
            }
        },
        // Resolves once what the folder holds is in IndexedDB (at once when the game keeps nothing).
        flushed: function () {
            const promise = new Promise(function (resolve) { waiting.push(resolve); });
            flush();
            return promise;
        },
    };
})();
