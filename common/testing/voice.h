// SPDX-License-Identifier: MIT
#pragma once
// Debian's Japanese voice from the tests: what espeak-ng makes of a phrase
// (its phonemes, how long it takes to say), and what a listener hears of a
// game's phrases when a speech server queues them as Orca's does.

#include "gametest.h"
#include "testservices.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <vector>

namespace formkit::testing {

/// espeak-ng's Japanese voice at its default rate, as speech-dispatcher drives it.
class Voice {
public:
    /// What the machine lacks to run the voice (espeak-ng, sox); empty when nothing.
    static QString missing();
    /// The phonemes espeak-ng reads the text as (espeak-ng -v ja -q -x).
    QString phonemes(const QString& text);
    /// Whether the voice reads every character of the text: no character named as
    /// an unknown letter ("Chinese letter", tʃaɪniːz letə, for a kanji it cannot read).
    bool readsWhole(const QString& text) { return !phonemes(text).contains(QLatin1String("l'et@")); }
    /// How long the voice takes to say the text, in milliseconds, its trailing
    /// silence included (espeak-ng -v ja --stdout TEXT | sox -t wav - -n stat).
    int lengthMs(const QString& text);

private:
    QHash<QString, int> lengths_;
};

/// The texts the voice does not read whole, each with the phonemes it makes of it.
QStringList unreadable(Voice& voice, const QStringList& texts);
/// The texts of what was said.
QStringList textsOf(const std::vector<TestServices::Said>& said);

/// A phrase as the listener hears it.
struct Heard {
    QString text;
    std::int64_t happened;  ///< when the game made it (before it waited for the voice)
    std::int64_t start;  ///< when the voice began it; -1 when the queue was thrown away first
    int lengthMs;
    int heardMs = 0;  ///< how much of it was said before a key cut it short
    std::int64_t behind() const { return start - happened; }
};

/// The phrases said (with when each was handed on and how long it had waited),
/// queued as Orca 43 with speech-dispatcher queues them: each after the one before,
/// never cutting in, and a key press silencing the voice and throwing the queue away.
std::vector<Heard> hear(const std::vector<TestServices::Said>& said, const std::vector<std::int64_t>& keys,
                        Voice& voice);

/// What a list of heard phrases comes to: how many, how many lost to keys, the most
/// any fell behind its game, and the speech's and the game's length.
struct HeardFigures {
    int phrases = 0;
    int lost = 0;
    std::int64_t mostBehind = 0;
    QString mostBehindText;
    std::int64_t speechMs = 0;
    QString describe(std::int64_t gameMs) const;
};
HeardFigures figuresOf(const std::vector<Heard>& heard);

/// How far what is said may fall behind the game it tells.
constexpr std::int64_t kMostBehindMs = 1000;

/// What a listener hears of a play that has ended: every phrase said is read whole and
/// none falls more than kMostBehindMs behind its game. The figures go to the log, after
/// `about` (and with it into a failure); VOICE_DEBUG=1 lists each phrase: when it
/// happened, when it was begun, how long it takes.
void checkHeardInTime(Voice& voice, const std::vector<TestServices::Said>& said, const std::vector<std::int64_t>& keys,
                      std::int64_t gameMs, const QString& about = {});

/// A game's window played for a listener: the keys that reach the screen reader (each
/// silences the voice) are noted with their time.
template <class Window>
struct VoiceFixture : GameFixture<Window> {
    std::vector<std::int64_t> keys;
    /// A key now, sent by the test itself.
    void keyNow() { keys.push_back(this->rt.clock.now()); }
    void press(Qt::Key key)
    {
        keyNow();
        pressKey(this->w, key);
    }
    /// checkHeardInTime of everything said so far.
    void checkHeardInTime(Voice& voice, const QString& about = {})
    {
        testing::checkHeardInTime(voice, this->rt.services.saidLog, keys, this->rt.clock.now(), about);
    }
};

/// The test of a game in the voice: fails at once where the machine has no voice.
class VoiceTest : public QObject {
    Q_OBJECT
protected:
    Voice voice_;
private slots:
    void initTestCase();
};

}  // namespace formkit::testing
