// SPDX-License-Identifier: MIT
#include "voice.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <deque>
#include <limits>

namespace formkit::testing {

QString Voice::missing()
{
    QStringList lacking;
    for (const char* tool : {"espeak-ng", "sox"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            lacking << QString::fromLatin1(tool);
    return lacking.join(QStringLiteral(", "));
}

QString Voice::phonemes(const QString& text)
{
    QProcess espeak;
    espeak.start(QStringLiteral("espeak-ng"),
                 {QStringLiteral("-v"), QStringLiteral("ja"), QStringLiteral("-q"), QStringLiteral("-x"), text});
    espeak.waitForFinished(30000);
    return QString::fromUtf8(espeak.readAllStandardOutput());
}

int Voice::lengthMs(const QString& text)
{
    if (const auto found = lengths_.constFind(text); found != lengths_.constEnd())
        return *found;
    QProcess espeak;
    QProcess sox;
    espeak.setStandardOutputProcess(&sox);
    espeak.start(QStringLiteral("espeak-ng"),
                 {QStringLiteral("-v"), QStringLiteral("ja"), QStringLiteral("--stdout"), text});
    sox.start(QStringLiteral("sox"), {QStringLiteral("-t"), QStringLiteral("wav"), QStringLiteral("-"),
                                      QStringLiteral("-n"), QStringLiteral("stat")});
    espeak.waitForFinished(30000);
    sox.waitForFinished(30000);
    // sox writes its statistics to the error stream: "Length (seconds):      0.628209".
    static const QRegularExpression length(QStringLiteral("Length \\(seconds\\):\\s*([0-9.]+)"));
    const auto match = length.match(QString::fromUtf8(sox.readAllStandardError()));
    const int ms = match.hasMatch() ? int(match.captured(1).toDouble() * 1000 + 0.5) : -1;
    lengths_.insert(text, ms);
    return ms;
}

QStringList unreadable(Voice& voice, const QStringList& texts)
{
    QStringList unread;
    for (const QString& text : texts)
        if (!voice.readsWhole(text))
            unread << text + QStringLiteral(" → ") + voice.phonemes(text).simplified();
    return unread;
}

QStringList textsOf(const std::vector<TestServices::Said>& said)
{
    QStringList texts;
    for (const auto& phrase : said)
        texts << phrase.text;
    return texts;
}

std::vector<Heard> hear(const std::vector<TestServices::Said>& said, const std::vector<std::int64_t>& keys,
                        Voice& voice)
{
    std::vector<Heard> heard;
    for (const auto& phrase : said)
        heard.push_back({phrase.text, phrase.at - phrase.heldMs, -1, voice.lengthMs(phrase.text)});
    // The server's day, in time order: a phrase handed on at `at`, a key at its time
    // (a key and a phrase at the same moment: the key first, as the phrase it brings follows it).
    struct Event {
        std::int64_t at;
        bool key;
        std::size_t phrase;
    };
    std::vector<Event> events;
    for (std::size_t i = 0; i < said.size(); ++i)
        events.push_back({said[i].at, false, i});
    for (const std::int64_t key : keys)
        events.push_back({key, true, 0});
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.at < b.at || (a.at == b.at && a.key && !b.key); });
    std::deque<std::size_t> queue;
    std::int64_t freeAt = 0;
    Heard* speaking = nullptr;
    const auto begin = [&](Heard& phrase, std::int64_t at) {
        phrase.start = at;
        phrase.heardMs = phrase.lengthMs;
        freeAt = at + phrase.lengthMs;
        speaking = &phrase;
    };
    const auto sayQueuedUntil = [&](std::int64_t now) {
        while (!queue.empty() && freeAt <= now) {
            Heard& next = heard[queue.front()];
            queue.pop_front();
            begin(next, freeAt);
        }
    };
    for (const Event& event : events) {
        sayQueuedUntil(event.at);
        if (event.key) {
            if (speaking && freeAt > event.at)
                speaking->heardMs = int(event.at - speaking->start);
            freeAt = std::min(freeAt, event.at);
            queue.clear();
            continue;
        }
        if (queue.empty() && freeAt <= event.at)
            begin(heard[event.phrase], event.at);
        else
            queue.push_back(event.phrase);
    }
    sayQueuedUntil(std::numeric_limits<std::int64_t>::max());
    return heard;
}

HeardFigures figuresOf(const std::vector<Heard>& heard)
{
    HeardFigures figures;
    for (const Heard& phrase : heard) {
        ++figures.phrases;
        if (phrase.start < 0) {
            ++figures.lost;
            continue;
        }
        figures.speechMs += phrase.heardMs;
        if (phrase.behind() > figures.mostBehind) {
            figures.mostBehind = phrase.behind();
            figures.mostBehindText = phrase.text;
        }
    }
    return figures;
}

QString HeardFigures::describe(std::int64_t gameMs) const
{
    return QStringLiteral("%1 phrases, %2 lost to keys, %3 s said in %4 s of play, at most %5 ms behind (%6)")
        .arg(phrases)
        .arg(lost)
        .arg(double(speechMs) / 1000, 0, 'f', 1)
        .arg(double(gameMs) / 1000, 0, 'f', 1)
        .arg(mostBehind)
        .arg(mostBehindText);
}

void checkHeardInTime(Voice& voice, const std::vector<TestServices::Said>& said, const std::vector<std::int64_t>& keys,
                      std::int64_t gameMs, const QString& about)
{
    QCOMPARE(unreadable(voice, textsOf(said)), QStringList());
    const std::vector<Heard> heard = hear(said, keys, voice);
    if (qEnvironmentVariableIsSet("VOICE_DEBUG"))
        for (const Heard& h : heard)
            qInfo("%lld %lld %d %s", qlonglong(h.happened), qlonglong(h.start), h.lengthMs, qPrintable(h.text));
    const HeardFigures figures = figuresOf(heard);
    const QString told =
        about.isEmpty() ? figures.describe(gameMs) : about + QStringLiteral(": ") + figures.describe(gameMs);
    qInfo("%s", qPrintable(told));
    QVERIFY2(figures.mostBehind <= kMostBehindMs, qPrintable(told));
}

void VoiceTest::initTestCase()
{
    if (const QString missing = Voice::missing(); !missing.isEmpty())
        QFAIL(qPrintable(missing + " missing: scripts/setup.sh --for-tests installs it"));
}

}  // namespace formkit::testing
