// SPDX-License-Identifier: MIT
// The programs' command line: --help and --version answered, Qt's own options
// passed on, anything else refused with a usage line. No application object is
// made: the answer comes before Qt is started.
#include "formkit/options.h"

#include <QTest>

using namespace formkit;

class OptionsTest : public QObject {
    Q_OBJECT

private slots:
    // Each command line starts the game (status -1 here), or is answered with
    // that status, the text on stdout and the text on stderr.
    void commandLines_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // clang-format off
        QTest::newRow("nothing") << QStringList{} << -1 << QString() << QString();
        QTest::newRow("Qt's platform") << QStringList{"-platform", "offscreen"} << -1 << QString() << QString();
        QTest::newRow("Qt's platform, two dashes") << QStringList{"--platform", "offscreen"} << -1 << QString() << QString();
        QTest::newRow("Qt's style joined") << QStringList{"-style=Fusion", "-reverse"} << -1 << QString() << QString();
        QTest::newRow("X display and name") << QStringList{"-display", ":1", "-name", "slot"} << -1 << QString() << QString();
        QTest::newRow("a value that looks like help") << QStringList{"-qwindowtitle", "--help"} << -1 << QString() << QString();
        QTest::newRow("help") << QStringList{"--help"} << 0 << "Usage: Pelkora [--help]" << QString();
        QTest::newRow("help, short") << QStringList{"-h"} << 0 << "man 6 Pelkora" << QString();
        QTest::newRow("help after a Qt option") << QStringList{"-platform", "xcb", "--help"} << 0 << "--version" << QString();
        QTest::newRow("version") << QStringList{"--version"} << 0 << "Pelkora 1." << QString();
        QTest::newRow("unknown") << QStringList{"--no-such-option"} << 2 << QString()
                                 << "Pelkora: unknown option '--no-such-option'\nUsage: Pelkora [--help]";
        QTest::newRow("unknown before help") << QStringList{"-x", "--help"} << 2 << QString() << "unknown option '-x'";
        QTest::newRow("Qt's platform without its value") << QStringList{"-platform"} << 2 << QString()
                                                         << "the option '-platform' needs a value";
        QTest::newRow("a joined value Qt does not read") << QStringList{"--platform=offscreen"} << 2 << QString()
                                                         << "unknown option '--platform=offscreen'";
        QTest::newRow("a file") << QStringList{"game.sav"} << 2 << QString() << "unexpected argument 'game.sav'";
        QTest::newRow("a lone dash") << QStringList{"-"} << 2 << QString() << "unexpected argument '-'";
        QTest::newRow("Qt's visual") << QStringList{"-visual", "0x99"} << 2 << QString() << "the option '-visual' is not taken";
        QTest::newRow("options end") << QStringList{"--"} << -1 << QString() << QString();
        QTest::newRow("options end after Qt's") << QStringList{"-platform", "offscreen", "--"} << -1 << QString() << QString();
        QTest::newRow("help after the end") << QStringList{"--", "--help"} << 2 << QString() << "unexpected argument '--help'";
        QTest::newRow("Qt's option after the end") << QStringList{"--", "-reverse"} << 2 << QString() << "unexpected argument '-reverse'";
        QTest::newRow("an escape echoed") << QStringList{"a\x1b]2;x\x07"} << 2 << QString() << "unexpected argument 'a\\x1b]2;x\\x07'";
        QTest::newRow("a control in an option") << QStringList{"--x\ny"} << 2 << QString() << "unknown option '--x\\x0ay'";
        QTest::newRow("a backslash echoed") << QStringList{"a\\x1b"} << 2 << QString() << "unexpected argument 'a\\\\x1b'";
        // clang-format on
    }
    void commandLines()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const auto answer = answerCommandLine(QStringLiteral("Pelkora"), arguments);
        if (status < 0) {
            QVERIFY2(!answer, answer ? qPrintable(answer->out + answer->err) : "");
            return;
        }
        QVERIFY(answer);
        QCOMPARE(answer->status, status);
        QVERIFY2(answer->out.contains(out), qPrintable(answer->out));
        QVERIFY2(answer->err.contains(err), qPrintable(answer->err));
        // Nothing that drives a terminal reaches it.
        for (const QChar c : answer->err)
            QVERIFY2(c == u'\n' || c.unicode() >= 0x20, qPrintable(answer->err));
        // One stream each: the answer on stdout, a refusal on stderr only.
        QCOMPARE(answer->out.isEmpty(), status != 0);
        QCOMPARE(answer->err.isEmpty(), status == 0);
    }
};

QTEST_APPLESS_MAIN(OptionsTest)
#include "test_options.moc"
