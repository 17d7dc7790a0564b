// Composition of export file names from the name-component slots.
#include "support/ExportFixture.h"

#include "export/FileNaming.h"
#include "model/keys/FileNamingKeys.h"
#include "model/keys/PreferencesKeys.h"

#include <QDir>
#include <QTemporaryDir>

namespace vellora::exporting {
namespace {

namespace f = model::keys::fileNaming;
namespace args = model::keys::fileNameArguments;
namespace pref = model::keys::preferences;

class FileNamingTest : public testing::ExportTest
{
protected:
    // Turns every slot off, then sets the given slots.
    void useSlots(const QList<QVariantMap> &slots)
    {
        for (int slot = 0; slot < fileNameSlotCount; ++slot)
            fileNaming().setGlobal(int(ComponentOff), f::componentType, slot);
        for (int slot = 0; slot < slots.size(); ++slot) {
            for (auto it = slots[slot].constBegin(); it != slots[slot].constEnd(); ++it)
                fileNaming().setGlobal(it.value(), it.key(), slot);
        }
    }
    QString exportName(const QString &document = QStringLiteral("Holiday"), const QString &page = QStringLiteral("1"))
    {
        return fileNaming().composedFileName(NameForExport,
                                             {{args::documentName, document}, {args::pageSequence, page}});
    }
};

TEST(SerialText, LettersAreBijectiveBase26AndDecimalKeepsItsSign)
{
    const struct
    {
        qint64 value;
        int format;
        const char *text;
    } cases[] = {
        {1, SerialUpperLetters, "A"},
        {26, SerialUpperLetters, "Z"},
        {27, SerialUpperLetters, "AA"},
        {52, SerialUpperLetters, "AZ"},
        {53, SerialUpperLetters, "BA"},
        {702, SerialUpperLetters, "ZZ"},
        {703, SerialUpperLetters, "AAA"},
        {0, SerialUpperLetters, ""},
        {-4, SerialUpperLetters, ""},
        {28, SerialLowerLetters, "ab"},
        {0, SerialLowerLetters, ""},
        {42, SerialDecimal, "42"},
        {0, SerialDecimal, "0"},
        {-5, SerialDecimal, "-5"},
        {7, 3, ""},
        {7, -1, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileNaming::serialNumberWithFormat(c.value, c.format), QString::fromLatin1(c.text))
            << c.value << " in format " << c.format;
}

TEST(SerialText, PaddingPutsZerosInFrontAndNeverCuts)
{
    const struct
    {
        const char *text;
        int width;
        const char *padded;
    } cases[] = {
        {"", 3, "000"}, {"7", 3, "007"}, {"1234", 3, "1234"}, {"5", 0, "5"},
        {"5", -2, "5"}, {"A", 3, "00A"}, {"-5", 3, "0-5"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileNaming::stringAddingLeadingZeros(QString::fromLatin1(c.text), c.width),
                  QString::fromLatin1(c.padded));
    EXPECT_EQ(FileNaming::stringAddingLeadingZeros(QString(), 2), QStringLiteral("00"));
    EXPECT_EQ(FileNaming::formattedSerialNumberString(1, 3, SerialUpperLetters), QStringLiteral("00A"));
    EXPECT_EQ(FileNaming::formattedSerialNumberString(0, 3, SerialUpperLetters), QStringLiteral("000"));
}

TEST(SerialText, AWidthFromADamagedDocumentIsBounded)
{
    EXPECT_EQ(FileNaming::stringAddingLeadingZeros(QStringLiteral("1"), 2000000000).size(), maximumLeadingZeros);
}

TEST(DateText, PatternsOfTheDateAndTimeTables)
{
    const QDateTime moment = testing::ExportTest::pinnedMoment(); // Tue 2024-03-05 14:07:09 UTC
    const QLocale english(QStringLiteral("en_US"));
    const QLocale german(QStringLiteral("de_DE"));
    const struct
    {
        int index;
        const char *text;
    } dates[] = {
        {0, "05"},       {1, "03"},       {2, "24"},       {3, "2024"}, {5, "05-03"},  {6, "03-05"}, {7, "05-03-24"},
        {8, "03-05-24"}, {9, "24-03-05"}, {11, "Tuesday"}, {12, "Tue"}, {13, "March"}, {14, "Mar"},
    };
    for (const auto &d : dates)
        EXPECT_EQ(formattedDate(moment, d.index, english), QString::fromUtf8(d.text)) << "date index " << d.index;
    EXPECT_EQ(formattedDate(moment, 11, german), QStringLiteral("Dienstag"));
    EXPECT_EQ(formattedDate(moment, 13, german), QStringLiteral("März"));

    const struct
    {
        int index;
        int kind;
        const char *text;
    } times[] = {
        {0, 0, "02"},       {0, 1, "02PM"},       {1, 0, "07"},       {1, 1, "07PM"},
        {2, 0, "09"},       {2, 1, "09PM"},       {4, 0, "02.07"},    {4, 1, "02.07PM"},
        {5, 0, "02.07.09"}, {5, 1, "02.07.09PM"}, {5, 2, "02.07.09"}, {5, -1, "02.07.09"},
    };
    for (const auto &t : times)
        EXPECT_EQ(formattedTime(moment, t.index, t.kind, english), QString::fromUtf8(t.text))
            << "time index " << t.index << " kind " << t.kind;
}

TEST(DateText, IndexesWithoutAPatternGiveTheLongDateAndTime)
{
    const QDateTime moment = testing::ExportTest::pinnedMoment();
    const QLocale english(QStringLiteral("en_US"));
    for (int index : {4, 10, -1, 15, 99}) {
        const QString text = formattedDate(moment, index, english);
        EXPECT_TRUE(text.contains(QStringLiteral("March 5, 2024"))) << qPrintable(text);
        EXPECT_TRUE(text.contains(QStringLiteral("2:07:09"))) << qPrintable(text);
    }
    for (int index : {3, -1, 6}) {
        const QString text = formattedTime(moment, index, 1, english);
        EXPECT_TRUE(text.contains(QStringLiteral("March 5, 2024")) && text.contains(QStringLiteral("2:07:09")))
            << qPrintable(text);
    }
    // The moment's own zone decides the clock time.
    const QDateTime plusTwo = moment.toOffsetFromUtc(2 * 3600);
    EXPECT_EQ(formattedTime(plusTwo, 5, 0, english), QStringLiteral("04.07.09"));
}

TEST_F(FileNamingTest, DefaultSlotsNameTheSecondFileHoliday002)
{
    fileNaming().resetSerialNumbers();
    EXPECT_EQ(exportName(), QStringLiteral("Holiday_001"));
    fileNaming().advanceSerialNumbers();
    EXPECT_EQ(exportName(), QStringLiteral("Holiday_002"));
    EXPECT_EQ(exportName(QStringLiteral("Trip.2024")), QStringLiteral("Trip_002"));
    EXPECT_EQ(fileNaming().composedFileName(NameForSummary, {}), QStringLiteral("[Document]_[Serial]"));
}

TEST_F(FileNamingTest, EachComponentTypeForExportAndSummary)
{
    globals().getPreferencesValue().insert(pref::destFolderPath, QStringLiteral("/home/ann/Prints/"));
    const struct
    {
        QVariantMap slot;
        const char *exported;
        const char *summary;
    } cases[] = {
        {{{f::componentType, 2}}, "Holiday", "[Document]"},
        {{{f::componentType, 4}, {f::leadingZeros, 3}}, "012", "[Page]"},
        {{{f::componentType, 4}, {f::leadingZeros, 0}}, "12", "[Page]"},
        {{{f::componentType, 4}, {f::leadingZeros, 1}}, "12", "[Page]"},
        {{{f::componentType, 5}, {f::serialStart, 4}, {f::leadingZeros, 2}}, "04", "[Serial]"},
        {{{f::componentType, 5}, {f::serialStart, 28}, {f::serialFormat, 2}, {f::leadingZeros, 4}}, "00ab", "[Serial]"},
        {{{f::componentType, 7}, {f::dateFormat, 9}}, "24-03-05", "[Date]"},
        {{{f::componentType, 8}, {f::timeFormat, 4}, {f::timeKind, 1}}, "02.07PM", "[Time]"},
        {{{f::componentType, 10}, {f::userNameKind, 0}}, "Ann Lee", "[User]"},
        {{{f::componentType, 10}, {f::userNameKind, 1}}, "ann", "[User]"},
        {{{f::componentType, 10}, {f::userNameKind, 2}}, "", "[User]"},
        {{{f::componentType, 11}}, "Prints", "[Folder]"},
        {{{f::componentType, 13}, {f::customText, QStringLiteral("-v2-")}}, "-v2-", "-v2-"},
    };
    for (const auto &c : cases) {
        useSlots({c.slot});
        fileNaming().resetSerialNumbers();
        EXPECT_EQ(exportName(QStringLiteral("Holiday"), QStringLiteral("12")), QString::fromUtf8(c.exported))
            << "type " << c.slot.value(f::componentType).toInt();
        EXPECT_EQ(fileNaming().composedFileName(NameForSummary, {}), QString::fromUtf8(c.summary));
    }
    for (int type : {1, 3, 6, 9, 12, 14, 40, -1}) {
        useSlots({{{f::componentType, type}, {f::customText, QStringLiteral("x")}}});
        EXPECT_EQ(exportName(), QString()) << "type " << type;
        EXPECT_EQ(fileNaming().composedFileName(NameForSummary, {}), QString()) << "type " << type;
    }
}

TEST_F(FileNamingTest, MissingArgumentsAndFolderGiveTheirFallbacks)
{
    useSlots({{{f::componentType, 2}}, {{f::componentType, 4}}, {{f::componentType, 11}}});
    EXPECT_EQ(fileNaming().composedFileName(NameForExport, {}), QStringLiteral("000[Folder]"));
    EXPECT_FALSE(fileNaming().componentString(0, NameForExport, {}).has_value());
    EXPECT_FALSE(fileNaming().componentString(9, NameForExport, {}).has_value());
    EXPECT_FALSE(fileNaming().componentString(-1, NameForExport, {}).has_value());
    useSlots({});
    EXPECT_EQ(exportName(), QString());
}

TEST_F(FileNamingTest, SerialCountersAdvancePerFileAndCountIndependently)
{
    useSlots({{{f::componentType, 5}, {f::serialStart, 1}, {f::serialStep, 5}, {f::leadingZeros, 0}},
              {{f::componentType, 13}, {f::customText, QStringLiteral("-")}},
              {{f::componentType, 5}, {f::serialStart, 0}, {f::serialFormat, 1}, {f::leadingZeros, 3}}});
    fileNaming().resetSerialNumbers();
    QStringList names;
    for (int file = 0; file < 3; ++file) {
        names.append(exportName());
        names.append(exportName()); // composing twice changes nothing
        fileNaming().advanceSerialNumbers();
    }
    EXPECT_EQ(names, QStringList({QStringLiteral("1-000"), QStringLiteral("1-000"), QStringLiteral("6-00A"),
                                  QStringLiteral("6-00A"), QStringLiteral("11-00B"), QStringLiteral("11-00B")}));
    // The counter of a slot that is no serial slot grows too.
    EXPECT_EQ(fileNaming().serialCounter(1), 4);
    fileNaming().resetSerialNumbers();
    EXPECT_EQ(exportName(), QStringLiteral("1-000"));
}

TEST_F(FileNamingTest, SettingAKeyOfOneSlotRecordsAChangeAndKeepsTheOthers)
{
    globals().clearSettingsChanged();
    fileNaming().setGlobal(QStringLiteral("#"), f::customText, 1);
    EXPECT_TRUE(globals().settingsChanged());
    EXPECT_EQ(fileNaming().getGlobal(f::customText, 1).toString(), QStringLiteral("#"));
    EXPECT_EQ(fileNaming().getGlobal(f::componentType, 1).toInt(), int(ComponentCustomText));
    EXPECT_FALSE(fileNaming().getGlobal(f::customText, 12).isValid());
}

TEST_F(FileNamingTest, TheFreeFunctionsUseTheInstalledController)
{
    EXPECT_EQ(formattedCurrentDate(3), QStringLiteral("2024"));
    EXPECT_EQ(formattedCurrentTime(5, 1), QStringLiteral("02.07.09PM"));
    resetSerialNumbers();
    advanceSerialNumbers();
    EXPECT_EQ(fileNaming().serialCounter(2), 2);
}

TEST_F(FileNamingTest, TheExportThreadsSnapshotKeepsItsOwnCounters)
{
    fileNaming().resetSerialNumbers();
    FileNameComposer composer = fileNaming().snapshot();
    composer.advanceSerialNumbers();
    EXPECT_EQ(composer.composedFileName(NameForExport, {{args::documentName, QStringLiteral("A")}}),
              QStringLiteral("A_002"));
    EXPECT_EQ(exportName(QStringLiteral("A")), QStringLiteral("A_001"));
}

// No component can lead out of the export folder.
TEST_F(FileNamingTest, HostileComponentsStayInsideTheExportFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    globals().getPreferencesValue().insert(pref::destFolderPath, folder.path());
    const struct
    {
        QVariantMap slot;
        const char *document;
        const char *name;
    } cases[] = {
        {{{f::componentType, 2}}, "../../etc/passwd", "__-..-etc-passwd"},
        {{{f::componentType, 2}}, "a/b.c", "a-b"},
        {{{f::componentType, 2}}, "..", "_"}, // ".." loses its last dot-part, then "." turns safe
        {{{f::componentType, 13}, {f::customText, QStringLiteral("..")}}, "", "__"},
        {{{f::componentType, 13}, {f::customText, QStringLiteral("/")}}, "", "-"},
        {{{f::componentType, 13}, {f::customText, QStringLiteral("x/../../y")}}, "", "x-..-..-y"},
        {{{f::componentType, 13}, {f::customText, QString::fromUtf16(u"a\0b", 3)}}, "", "ab"},
        {{{f::componentType, 13}, {f::customText, QStringLiteral(".")}}, "", "_"},
        {{{f::componentType, 13}, {f::customText, QStringLiteral(".hidden")}}, "", "_hidden"},
    };
    for (const auto &c : cases) {
        useSlots({c.slot});
        const QString name = exportName(QString::fromUtf8(c.document));
        EXPECT_EQ(name, QString::fromUtf8(c.name));
        for (const QString &extension : {QStringLiteral("pdf"), QString()}) {
            const QString path = exportPathInFolder(folder.path(), name, extension);
            EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(folder.path()).absolutePath()) << qPrintable(path);
            EXPECT_FALSE(QFileInfo(path).fileName().startsWith(QLatin1Char('.'))) << qPrintable(path);
        }
    }
    // A dot used as a separator between components is kept.
    useSlots({{{f::componentType, 2}},
              {{f::componentType, 13}, {f::customText, QStringLiteral(".")}},
              {{f::componentType, 4}}});
    EXPECT_EQ(exportName(QStringLiteral("Trip"), QStringLiteral("3")), QStringLiteral("Trip.003"));
    // Names given whole (the single PDF's name) go through the same path builder: none
    // leaves the folder or comes out hidden.
    const struct
    {
        const char *base;
        const char *extension;
        const char *path;
    } whole[] = {
        {"../secret", "pdf", "/out/__-secret.pdf"},
        {"..", "pdf", "/out/__.pdf"},
        {"..", "", "/out/__"},
        {".config", "pdf", "/out/_config.pdf"},
        {"", "pdf", "/out/_.pdf"},
        {"Trip.2024", "pdf", "/out/Trip.2024.pdf"},
    };
    for (const auto &c : whole)
        EXPECT_EQ(exportPathInFolder(QStringLiteral("/out"), QString::fromUtf8(c.base), QString::fromUtf8(c.extension)),
                  QString::fromUtf8(c.path));
}

} // namespace
} // namespace vellora::exporting
