/*
 * Turns each call on the C++ side into an operation name and a few numbers for one JavaScript
 * function, which keeps the context, the decoded buffers and the voices on the page's Module
 * object between calls. Play finds the clip's file and makes a voice, which sounds once its buffer
 * is decoded. Unlocking, resuming and the end of a suspension go through the same start helper,
 * which does nothing while sound is locked, suspended or paused, or before the buffer is there.
 * Halting stores the position reached, so a later start goes on from it.
 */
#include "web/platform/web_audio.h"

#include <emscripten/emscripten.h>

#include <filesystem>
#include <system_error>

// The page's side: one context, decoded buffers by file, one voice per source.
EM_JS(void, cradle_audio_call, (const char* op, double source, const char* path, double volume, int loop), {
    const a = Module.cradleAudio || (Module.cradleAudio = {ctx: null, buffers: {}, voices: {}, master: 1,
                                                            unlocked: false, suspended: false});
    const name = UTF8ToString(op);
    const ensure = () => {
        if (a.ctx) return a.ctx;
        const Ctx = window.AudioContext || window.webkitAudioContext;
        if (!Ctx) return null;
        a.ctx = new Ctx();
        a.out = a.ctx.createGain();
        a.out.gain.value = a.master;
        a.out.connect(a.ctx.destination);
        return a.ctx;
    };
    const buffer = (file) => {
        if (!a.buffers[file]) {
            // The promise is kept rather than the buffer, so plays that arrive during decoding
            // share one decode. A failure resolves to null, which leaves those voices silent.
            a.buffers[file] = new Promise((resolve) => {
                try {
                    const bytes = FS.readFile(file);
                    // decodeAudioData takes over the buffer it is given, so it gets a copy of
                    // exactly the file's bytes.
                    ensure().decodeAudioData(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length),
                                             resolve, () => resolve(null));
                } catch (e) { resolve(null); }
            });
        }
        return a.buffers[file];
    };
    const start = (v) => {
        if (!a.unlocked || a.suspended || v.paused || v.node || !v.buffer) return;
        const node = a.ctx.createBufferSource();
        node.buffer = v.buffer;
        node.loop = v.loop;
        node.connect(v.gain);
        const offset = v.loop ? v.offset % v.buffer.duration : v.offset;
        if (!v.loop && offset >= v.buffer.duration) return;
        node.start(0, offset);
        v.startedAt = a.ctx.currentTime - offset;
        v.node = node;
        node.onended = () => { if (v.node === node) { v.node = null; v.offset = v.buffer.duration; } };
    };
    const halt = (v) => {
        if (!v.node) return;
        v.offset = a.ctx.currentTime - v.startedAt;
        const node = v.node;
        v.node = null;
        try { node.stop(); } catch (e) {}
    };
    const voice = a.voices[source];
    if (name === 'play') {
        if (!ensure()) return;
        // Playing on a source that already has a voice replaces it: the old sound is stopped and
        // its gain unhooked before the new voice takes its place.
        if (voice) { halt(voice); voice.gain.disconnect(); }
        const v = {gain: a.ctx.createGain(), loop: !!loop, offset: 0, paused: false, node: null, buffer: null};
        v.gain.gain.value = volume;
        v.gain.connect(a.out);
        v.requested = a.ctx.currentTime;
        a.voices[source] = v;
        // The buffer arrives later, even when cached. By then the source may have been stopped or
        // played again, so the callback goes on only if its own voice is still the one in the
        // table.
        buffer(UTF8ToString(path)).then((b) => {
            if (a.voices[source] !== v || !b) return;
            v.buffer = b;
            // A short sound asked for before the player's first gesture is let go.
            if (!a.unlocked && !v.loop) { v.offset = b.duration; return; }
            start(v);
        });
    } else if (name === 'master' || name === 'unlock' || name === 'suspend') {
        // Before there is a context the volume is only remembered; ensure gives it to the master
        // gain when that is made.
        if (name === 'master') { a.master = volume; if (a.out) a.out.gain.value = volume; }
        else if (name === 'unlock') {
            if (!ensure()) return;
            // Set before the loop below, because start refuses every voice while this is false.
            // Voices still decoding are passed over and started by their own callback.
            a.unlocked = true;
            a.ctx.resume();
            for (const k in a.voices) start(a.voices[k]);
        } else if (name === 'suspend') {
            // The loop argument carries the suspended flag here. Voices paused by the game keep
            // their own flag and stay paused afterwards. A looping 2 second clip started at
            // context time 10 and halted at 13.5 stores 3.5 and goes on from 1.5.
            a.suspended = !!loop;
            if (!a.ctx) return;
            for (const k in a.voices) { const v = a.voices[k]; if (a.suspended) halt(v); else start(v); }
        }
    } else if (!voice) {
    } else if (name === 'pause') { voice.paused = true; halt(voice); }
    else if (name === 'resume') { voice.paused = false; start(voice); }
    else if (name === 'stop') { halt(voice); voice.gain.disconnect(); delete a.voices[source]; }
    else if (name === 'volume') { voice.gain.gain.value = volume; }
});

namespace cradle::web {

namespace {

// The source number crosses to JavaScript as a double, which is exact for whole numbers up to
// 2^53. The path need only live for the call, as the page's side copies it into a string of its
// own straight away.
void Call(const char* op, uint64_t source = 0, const std::string& path = {}, float volume = 0, bool loop = false) {
    cradle_audio_call(op, static_cast<double>(source), path.c_str(), volume, loop ? 1 : 0);
}

}  // namespace

WebAudio::WebAudio(std::string assetsDir) : assetsDir_(std::move(assetsDir)) {}

// The .wav is taken when both files exist. With neither, nothing is called and whatever the source
// was playing goes on. The error code makes a failed lookup count as no file instead of throwing.
void WebAudio::Play(uint64_t source, const std::string& clip, float volume, bool loop) {
    std::error_code ec;
    for (const char* ext : {".wav", ".ogg"}) {
        const std::string path = assetsDir_ + "/sounds/" + clip + ext;
        if (std::filesystem::is_regular_file(path, ec)) {
            Call("play", source, path, volume, loop);
            return;
        }
    }
}
// This and the next three do nothing for a source without a voice. A pause during decoding is
// kept: the sound then waits for Resume.
void WebAudio::Pause(uint64_t source) { Call("pause", source); }
void WebAudio::Resume(uint64_t source) { Call("resume", source); }
void WebAudio::Stop(uint64_t source) { Call("stop", source); }
void WebAudio::SetVolume(uint64_t source, float volume) { Call("volume", source, {}, volume); }
void WebAudio::SetMasterVolume(float volume) { Call("master", 0, {}, volume); }
void WebAudio::Unlock() { Call("unlock"); }
void WebAudio::SetSuspended(bool suspended) { Call("suspend", 0, {}, 0, suspended); }

}  // namespace cradle::web
