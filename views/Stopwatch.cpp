#include "Stopwatch.h"

#include <Format.h>

namespace views {

bool Stopwatch::toggle() {
    if (!m_running) m_seconds = 0;
    m_running = !m_running;
    return m_running;
}

void Stopwatch::tick() {
    ++m_seconds;
}

std::string Stopwatch::text() const {
    return nmea::formatElapsed(m_seconds);
}

}  // namespace views
