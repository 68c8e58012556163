// Random terms (papers of several courses, students on two courses of a
// paper, rooms smaller than papers, invigilators who cannot take some
// sittings) through random sequences of the clerk's steps, automatic and by
// hand: after every step that did something the term keeps every rule.
// Fixed seeds, and sequences that once broke a rule, replayed.
#include "TermSequences.h"

#include <QTest>

// Runs a data-driven Qt test in which every row pairs a seed with a text of steps, and the test
// function hands both to runSequence and fails when the run reports a failure. Eight rows are
// drawn from fixed seeds. The rest are recorded step texts, each beginning with schedule and kept
// under a name, so each sequence that once broke a rule is still checked. QTest calls
// everyStepKeepsTheRules_data first, then runs everyStepKeepsTheRules once per row with that row's
// seed and steps.
class TestTermSequences : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyStepKeepsTheRules_data();
    void everyStepKeepsTheRules();
};

void TestTermSequences::everyStepKeepsTheRules_data()
{
    // The seed is given to runSequence as well as to drawnSteps, so a recorded row's seed belongs
    // with its steps and cannot be swapped for another.
    QTest::addColumn<quint32>("seed");
    // Steps are kept as text in both kinds of row, so drawn and recorded sequences reach
    // runSequence by the same path through stepsFromText.
    QTest::addColumn<QString>("steps");
    // The row name carries the seed, so a failing drawn row can be found and its steps drawn again
    // from the same seed.
    for (const quint32 seed : {1u, 2u, 3u, 5u, 8u, 13u, 21u, 34u})
        QTest::addRow("drawn from seed %u", seed) << seed << stepsText(drawnSteps(seed, 30));
    // Sequences that once broke a rule, cut after the step that broke it.
    QTest::newRow("a deleted room's duties") << 1u << "schedule handDuty:62793 rooms:24432 handDuty:3359 periodChange:76185 "
        "time:87778 spread:38407 handDuty:97939 rooms:23754 rooms:37229 handDuty:79130 duties:83288 duties:33 duties:96777 "
        "handRoom:42640 deleteRoom:30522";
    QTest::newRow("duties at their new times") << 3u << "schedule spread:7507 handDuty:75987 spread:72078 handDuty:88868 "
        "removeDuty:85642 rooms:3551 spread:10939 periodChange:9214 handDuty:85092 deleteInvigilator:39788 time:54847 "
        "periodChange:86824 rooms:41960 deleteRoom:56726 handRoom:8958 handDuty:58568 duties:92267 handRoom:25228 time:28673 "
        "time:66770 reduce:14606 duties:69386 spread:73234";
    QTest::newRow("a sitting ruled out, not its day") << 5u << "schedule rooms:22790 reduce:84280 time:49146 handDuty:31851 "
        "rooms:87291 rooms:11788 spread:92926 time:63455 reduce:83811 removeDuty:31848 rooms:42096 time:60544 "
        "periodChange:48045 spread:35396 time:31106 rooms:63339 time:61144 deleteInvigilator:38080 handRoom:35379 duties:56027";
    QTest::newRow("a moved paper's empty room") << 6u << "schedule rooms:54907 handDuty:17978 periodChange:88751 handDuty:70559 "
        "removeDuty:87792 periodChange:36136 duties:81790 rooms:53428 deleteRoom:12761 handDuty:20338 reduce:95270 "
        "periodChange:31644 periodChange:53585 rooms:25887 periodChange:64143";
    QTest::newRow("a hand duty over the most") << 7u << "schedule rooms:11000 reduce:47450 spread:53462 handDuty:3398 rooms:7152 "
        "handDuty:69141 spread:31904 duties:71079 handRoom:8060 handDuty:61729";
    QTest::newRow("a room left by hand") << 22u << "schedule time:76283 handDuty:23344 time:66623 handDuty:32755 time:60280 "
        "handDuty:89220 reduce:98457 handRoom:4774 reduce:77382 handRoom:27980 periodChange:98931 duties:66041 rooms:84614 "
        "rooms:97905 removeDuty:89753 rooms:91599 spread:85253 reduce:64742 periodChange:62650 time:74317 handRoom:22598";
    QTest::newRow("a room full at the new period") << 26u << "schedule periodChange:19342 handRoom:20053 spread:37573 "
        "rooms:37708 time:11971 handRoom:51099 handRoom:84147 spread:92197 duties:38979 deleteInvigilator:3017 rooms:78048 "
        "handRoom:36532 handRoom:26548 handRoom:20559 rooms:85545 rooms:34594 time:90305 reduce:27279 removeDuty:89578 "
        "periodChange:27738";
    QTest::newRow("a time an invigilator cannot take") << 1065u << "schedule reduce:85591 deleteInvigilator:73091 "
        "duties:88535 reduce:68404 periodChange:15691 rooms:81456 duties:44993 spread:71707 rooms:74189 handDuty:40858 "
        "rooms:60639 deleteInvigilator:14364 duties:40289 rooms:64268 spread:71799 reduce:54083 spread:20297 rooms:65083 "
        "rooms:99140 rooms:91734 handRoom:89044 handRoom:53785 rooms:57428 duties:16975 periodChange:22545 time:72942 "
        "time:10561";
    QTest::newRow("a time shared with a full room") << 1348u << "schedule deleteInvigilator:66541 handDuty:12866 "
        "handRoom:98250 rooms:19997 reduce:98889 duties:35407 periodChange:35645 deleteInvigilator:5153 duties:3984 "
        "removeDuty:25918 handRoom:20780 handRoom:21205 time:45115 spread:47386 time:72187 handDuty:72809 time:94689 "
        "rooms:4108 reduce:74093 periodChange:97926 handRoom:18834 spread:13537 rooms:66446 periodChange:5180 time:96636 "
        "rooms:8949 time:31998";
    QTest::newRow("a period sat at the time of another") << 1388u << "schedule duties:27999 reduce:62424 deleteRoom:66753 "
        "rooms:92468 reduce:3224 handDuty:90202 periodChange:29620 periodChange:76438 time:89168 handDuty:30507 rooms:77468 "
        "periodChange:3506 periodChange:38615 periodChange:98820 time:21098 reduce:91143 periodChange:44460 handDuty:96786 "
        "periodChange:27725 time:3152 handRoom:44162 handRoom:69455 time:69317 handDuty:27368 rooms:83678 handDuty:94274 "
        "periodChange:39544";
    QTest::newRow("fewer periods in one room") << 1001u << "schedule handRoom:70527 handRoom:48692 rooms:2328 rooms:90483 "
        "duties:75122 duties:39169 deleteRoom:39245 reduce:59074 periodChange:10928 handDuty:52523 rooms:77806 rooms:90002 "
        "deleteInvigilator:19014 reduce:77168";
    QTest::newRow("duties of renumbered periods") << 1124u << "schedule rooms:26875 periodChange:58249 handDuty:70762 "
        "duties:71883 reduce:3880 reduce:80756 handRoom:92124 periodChange:18729 duties:60165 handRoom:28621 "
        "deleteInvigilator:20656 handRoom:85704 handDuty:8265 removeDuty:77505 time:24730 rooms:42187 handDuty:92836 "
        "time:58420 time:22727 periodChange:45986 time:28371 handRoom:98819 duties:25721 reduce:89051";
    // The only recorded row with an importCapacity step, which is also its last step.
    QTest::newRow("a capacity lowered under its papers") << 1000u << "schedule handRoom:35853 duties:7352 rooms:54261 "
        "deleteInvigilator:98046 rooms:54575 importCapacity:79345";
}

void TestTermSequences::everyStepKeepsTheRules()
{
    QFETCH(quint32, seed);
    QFETCH(QString, steps);
    // The steps are parsed from text again here rather than passed as a list, so a recorded row
    // runs exactly as its string reads.
    const SequenceRun run = runSequence(seed, stepsFromText(steps));
    // On failure the message puts the replay text for this seed and these steps ahead of the run's
    // own failure text, so the breaking sequence can be read off the test log.
    QVERIFY2(run.failure.isEmpty(), qPrintable(SequenceRun::replay(seed, stepsFromText(steps)) + "\n" + run.failure));
}

// Nothing here builds a widget, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestTermSequences)
#include "tst_termsequences.moc"
