#pragma once

#include <QString>
#include <QTest>
#include <string>
#include <thread>
#include <vector>

#include "PtyPair.h"
#include "TrafficBoxView.h"

// Empty lines by the hundred thousand in each kind of line end a receiver
// or a noisy cable produces.
struct EmptyLineFlood {
    const char* name;
    std::string bytes;
};

inline std::vector<EmptyLineFlood> emptyLineFloods() {
    std::string mixed;
    for (int i = 0; i < 50000; ++i) mixed += "\r\n\n\r";
    return {{"lone CR", std::string(200000, '\r')}, {"lone LF", std::string(200000, '\n')}, {"mixed", mixed}};
}

// Writes the flood and then the line `after` with CR LF, more than the
// terminal holds, from a thread while the window reads; true once `box`
// shows `after`, within 30 s.
inline bool floodUntilShown(PtyPair& pty, const EmptyLineFlood& flood, const std::string& after,
                            const views::TrafficBoxView& box) {
    std::thread feeder([&] { pty.send(flood.bytes + after + "\r\n"); });
    const QString shown = QString::fromStdString(after);
    const bool seen = QTest::qWaitFor([&] { return box.text().contains(shown); }, 30000);
    if (!seen) pty.hangUp();  // lets the feeder's write end
    feeder.join();
    return seen;
}
