#pragma once

#include <QWebEngineScript>

// WebRTC reaches other hosts past the request guard (STUN and TURN go out over UDP
// and TCP from the browser itself), so a document must not find it. The script
// runs before any of the page's own, in every frame, and also clears every frame
// the page creates the moment the frame exists: a new frame's own copy of the
// interfaces would otherwise be there before the browser's injection reaches it.
class WebRtcRemoval {
public:
    static QWebEngineScript Script();
};
