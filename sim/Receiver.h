#pragma once

#include <map>
#include <string>
#include <vector>

#include "Emission.h"
#include "EpochFix.h"
#include "GnssSentences.h"
#include "PositionNoise.h"
#include "Random.h"
#include "SimOptions.h"
#include "Sky.h"

namespace sim {

enum class RestartKind { Hot, Warm, Cold, Factory };

// The simulated module: epochs on a schedule, restarts with a time to first
// fix, and the proprietary commands of both dialects. Time is injected as
// seconds since the sim started, so tests can drive it without waiting.
class Receiver : public OutputSource {
public:
    // utcAtZero: the UTC that sim time 0 stands for; firstEpoch: sim time of the
    // first epoch (lets the epochs fall on whole UTC seconds).
    Receiver(const SimOptions& options, double utcAtZero, double firstEpoch);

    // The notes of the start itself (a cold start when asked for).
    Step start();

    // A received line (without line end) or one of the raw tokens "XJ"/"QJ".
    // When `passive`, the line is judged and logged but has no effect.
    Step handleLine(const std::string& line, double t, bool passive = false);

    double nextDue() const override;
    Step advance(double t) override;

private:
    enum class Firmware { Normal, AwaitXJ, AwaitQJ, Updating };
    using Fields = std::vector<std::string>;
    using Handler = bool (Receiver::*)(const Fields&, double, Step&);

    static const std::map<std::string, Handler>& handlers();

    bool onRestartWord(const Fields& f, double t, Step& s);
    bool onVersionQuery(const Fields& f, double t, Step& s);
    bool onSettingQuery(const Fields& f, double t, Step& s);
    bool onSerialSettings(const Fields& f, double t, Step& s);
    bool onFirmwareEntry(const Fields& f, double t, Step& s);
    bool onMessageList(const Fields& f, double t, Step& s);
    bool onMessageRates(const Fields& f, double t, Step& s);
    bool onLoggedOnly(const Fields& f, double t, Step& s);
    bool onViewerRestart(const Fields& f, double t, Step& s);
    bool onPowerSave(const Fields& f, double t, Step& s);
    bool onSbas(const Fields& f, double t, Step& s);

    Step handleBareWord(const std::string& line, double t, bool passive);
    void restart(RestartKind kind, double t, Step& s);
    void resetSettings();
    Emission versionReply() const;
    const std::vector<std::string>& knownMessages() const;
    bool knownMessage(const std::string& name) const;
    EpochFix fixAt(double at);
    std::vector<std::string> compose(const std::string& name, const EpochFix& fix) const;
    void markFirstFix(const EpochFix& fix, Emission& gsa);
    void emitEpoch(double at, Step& s);
    int modeAt(double at);
    double acquiredFraction(double at) const;

    const SimOptions options_;
    const double utcAtZero_;
    const double period_;
    Sky sky_;
    Random jitter_;
    PositionNoise noise_;
    int noiseFloor_;
    const bool combined_;
    const NmeaFormat format_;

    std::vector<std::string> messages_;
    std::map<std::string, int> rates_;
    bool sbasOn_;
    int protocol_ = 0;
    int baud_ = 9600;
    Firmware firmware_ = Firmware::Normal;

    double nextEpoch_;
    unsigned long long epochCount_ = 0;
    bool acquiring_ = false;
    bool versionPending_ = false;
    double restartAt_ = 0;
    double fixAt_ = 0;
    int epochsSinceFix_ = 1;  // already running with a 3D fix
    bool pending2d_ = false;
    bool pending3d_ = false;
};

}  // namespace sim
