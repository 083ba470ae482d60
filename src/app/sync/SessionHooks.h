#pragma once

#include <QString>
#include <functional>

// What the sync services ask of the signed-in session. The start sequence
// points these at the session; until then there is no session.
class SessionHooks {
public:
    // A login answer exists and its "ok" is true.
    static inline std::function<bool()> present = [] { return false; };
    static inline std::function<QString()> scope = [] { return QString(); };
    static inline std::function<bool()> offline = [] { return false; };
    static inline std::function<void(bool)> setOffline = [](bool) {};
    static inline std::function<bool()> onlineOnly = [] { return false; };

    static void resetForTest()
    {
        present = [] { return false; };
        scope = [] { return QString(); };
        offline = [] { return false; };
        setOffline = [](bool) {};
        onlineOnly = [] { return false; };
    }
};
