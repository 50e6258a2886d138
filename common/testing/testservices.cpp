// SPDX-License-Identifier: MIT
#include "testservices.h"

namespace formkit::testing {

// Messages are recorded instead of shown, and random numbers come from a queue first, then from a
// generator seeded by a counter.
void TestServices::messageBox(QWidget* owner, const QString& text) { messageBox(owner, text, QString()); }

void TestServices::messageBox(QWidget*, const QString& text, const QString& meaning)
{
    messages << text;
    messageMeanings << meaning;
    // Runs after both lists have grown, so the callback already finds this message in them.
    if (whileMessageShown)
        whileMessageShown(text);
}

QStringList TestServices::takeAnnouncements()
{
    QStringList texts;
    for (const Announcement& said : announcements)
        texts << said.text;
    announcements.clear();
    return texts;
}

void TestServices::randomize()
{
    // Deterministic: the n-th reseed always gives the same sequence.
    ++reseeds;
    generator_.seed(std::uint64_t(reseeds));
}

float TestServices::rnd()
{
    // A queued number is used up without drawing from the generator, whose sequence therefore does
    // not move.
    if (!queued.empty()) {
        const float r = queued.front();
        queued.pop_front();
        return r;
    }
    return generator_.next();
}

}  // namespace formkit::testing
