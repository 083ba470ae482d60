/*
 * Builds the script that deletes the WebRTC interfaces from a window and its frames. In it,
 * `sweep` clears a window, hooks it once and goes down into its child frames; every hook calls
 * `sweep` again, so frames made later are cleared too. The pattern is anchored at the start:
 * `RTCPeerConnection` and `webkitRTCPeerConnection` match, `MediaStream` does not.
 */
#include "runner/WebRtcRemoval.h"

namespace {

// Frames appear through DOM insertion (mutation events fire before the inserting
// call returns), through the parser (the observer runs before the next script) and
// through document.write; a frame's window is also cleared whenever it is asked for.
const char *const removal = R"js((function () {
  'use strict';
  var apply = Reflect.apply, names = Object.getOwnPropertyNames, remove = Reflect.deleteProperty,
      define = Object.defineProperty, descriptor = Object.getOwnPropertyDescriptor,
      test = RegExp.prototype.test, webrtc = /^(?:webkit)?RTC/, hooked = Symbol();

  function clear(w) {
    var own = names(w);
    for (var i = 0; i < own.length; ++i)
      if (apply(test, webrtc, [own[i]])) remove(w, own[i]);
  }
  function sweep(w) {
    try { clear(w); hook(w); } catch (e) { return; }
    for (var i = 0; i < w.length; ++i) sweep(w[i]);
  }
  function wrapGetter(w, type, property) {
    var proto = w[type] && w[type].prototype, d = proto && descriptor(proto, property);
    if (!d || !d.get) return;
    var get = d.get;
    define(proto, property, { configurable: false, enumerable: d.enumerable, get: function () {
      var value = apply(get, this, []);
      sweep(w);
      return value;
    }});
  }
  function wrapMethod(w, proto, method) {
    var original = proto && proto[method];
    if (typeof original !== 'function') return;
    define(proto, method, { configurable: false, writable: false, value: function () {
      try { return apply(original, this, arguments); } finally { sweep(w); }
    }});
  }
  function hook(w) {
    if (w[hooked]) return;
    define(w, hooked, { value: true });
    var again = function () { sweep(w); };
    w.addEventListener('DOMNodeInserted', again, true);
    new w.MutationObserver(again).observe(w.document, { childList: true, subtree: true });
    var owners = ['HTMLIFrameElement', 'HTMLFrameElement', 'HTMLObjectElement', 'HTMLEmbedElement'];
    for (var i = 0; i < owners.length; ++i) {
      wrapGetter(w, owners[i], 'contentWindow');
      wrapGetter(w, owners[i], 'contentDocument');
    }
    wrapMethod(w, w.Document.prototype, 'write');
    wrapMethod(w, w.Document.prototype, 'writeln');
    wrapMethod(w, w.Element.prototype, 'attachShadow');
  }
  sweep(window);
})();)js";

}

QWebEngineScript WebRtcRemoval::Script()
{
    QWebEngineScript script;
    script.setName(QStringLiteral("qel-webrtc-removal"));
    // Latin-1 fits only while the script is plain ASCII; a UTF-8 character in it would become
    // several wrong ones.
    script.setSourceCode(QString::fromLatin1(removal));
    // The script keeps its own references to built-ins such as `Reflect.apply`, so it must run
    // before a page script could replace them.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // Another world has its own global object: deleting there would leave the page's interfaces in
    // place.
    script.setWorldId(QWebEngineScript::MainWorld);
    // A frame of another origin throws when its parent's `sweep` enters it, so it needs its own
    // run.
    script.setRunsOnSubFrames(true);
    return script;
}
