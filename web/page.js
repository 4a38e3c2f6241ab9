// The page's side of the game, run before the program starts (linked in as its pre-js): the data
// folder in IndexedDB, the notice while loading or when the game cannot run, and the hook tests
// use to find the controls and read the game's values, as scripted play does on the desktop.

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

    // The data folder lives in IndexedDB: filled from it before the game starts, written back after
    // every save. One write at a time; a request during one runs once it is done.
    let flushing = false;
    let again = false;
    let waiting = [];
    let storageFailed = false;
    function flush() {
        if (!window.indexedDB) {
            return;
        }
        if (flushing) {
            again = true;
            return;
        }
        flushing = true;
        Module.FS.syncfs(false, function (error) {
            flushing = false;
            if (error && !storageFailed) {
                storageFailed = true;
                console.warn("Zoo Isles: the browser did not keep the progress:", error);
                tell("This browser is not keeping your progress (its storage is off or full).");
            }
            if (again) {
                again = false;
                flush();
                return;
            }
            const done = waiting;
            waiting = [];
            done.forEach(function (resolve) { resolve(); });
        });
    }

    Module.preRun = Module.preRun || [];
    Module.preRun.push(function () {
        const FS = Module.FS;
        FS.mkdir("/data");
        if (!window.indexedDB) {
            // The game plays from memory alone.
            storageFailed = true;
            tell("This browser does not let the game keep your progress: it starts anew each time.");
            return;
        }
        FS.mount(FS.filesystems.IDBFS, {}, "/data");
        Module.addRunDependency("zoo-data");
        FS.syncfs(true, function (error) {
            if (error) {
                storageFailed = true;
                console.warn("Zoo Isles: the saved progress could not be read:", error);
                tell("This browser does not let the game keep your progress: it starts anew each time.");
            }
            Module.removeRunDependency("zoo-data");
        });
    });

    // The program has started (its main has run): the hook may call it.
    let startedAt;
    const started = new Promise(function (resolve) { startedAt = resolve; });
    Module.postRun = Module.postRun || [];
    Module.postRun.push(function () { startedAt(); });

    let firstFrameAt;
    const firstFrame = new Promise(function (resolve) { firstFrameAt = resolve; });
    Module.zooFlush = flush;
    Module.zooFirstFrame = function () {
        notice.hidden = true;
        firstFrameAt(performance.now());
    };
    Module.zooFail = function (message) {
        say("Zoo Isles cannot run here. " + message, true);
        console.error("Zoo Isles: " + message);
    };
    window.addEventListener("pagehide", flush);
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
        flushed: function () {
            return flushing ? new Promise(function (resolve) { waiting.push(resolve); }) : Promise.resolve();
        },
    };
})();
