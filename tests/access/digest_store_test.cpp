#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <csignal>

#include "access/fallback_digest_store.h"
#include "access/file_digest_store.h"
#include "access/settings_digest_store.h"

namespace tvx {
namespace {

const QString kDigestA = "D41D8CD98F00B204E9800998ECF8427E";
const QString kDigestB = "900150983CD24FB0D6963F7D28E17F72";

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Tests run as root, which writes through any permission bit. A folder standing where the store
// file belongs, or a file standing where its folder belongs, stops root as well.
QString FolderInTheWay(const QTemporaryDir& dir) {
    const QString path = dir.filePath("store");
    QDir().mkpath(path);
    return path;
}
QString FileInTheWay(const QTemporaryDir& dir) {
    const QString blocker = dir.filePath("blocker");
    WriteFile(blocker, "x");
    return blocker + "/store";
}

// Files may grow to `bytes` only, for root too; writes beyond fail with EFBIG instead of killing
// the process.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

  private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST(FileDigestStoreTest, WritesTheDigestAsTheWholeFileAndReadsItBack) {
    QTemporaryDir dir;
    // The folder is created on the first write; its name need not be ASCII.
    const QString path = dir.filePath(QStringLiteral("Prüfung ÅÄÖ/tarnovexa.digest"));
    FileDigestStore store(path);
    EXPECT_EQ(store.Read().kind, StoredDigest::Kind::Missing);

    ASSERT_TRUE(store.Write(kDigestA).written);
    EXPECT_EQ(ReadFile(path), kDigestA.toLatin1());
    ASSERT_TRUE(store.Write(kDigestB).written);

    const StoredDigest read = FileDigestStore(path).Read();
    EXPECT_EQ(read.kind, StoredDigest::Kind::Text);
    EXPECT_EQ(read.text, kDigestB);
}

TEST(FileDigestStoreTest, ReadsWhatTheFileHoldsWithoutJudgingIt) {
    struct Case {
        QByteArray content;
        StoredDigest::Kind kind;
        QString text;
    };
    const Case cases[] = {
        {"", StoredDigest::Kind::Missing, {}},
        {"\n", StoredDigest::Kind::Missing, {}},
        {kDigestA.toLatin1() + "\r\n", StoredDigest::Kind::Text, kDigestA},
        // Only a line end is forgiven: blanks or case are the damage of someone else's editor.
        {" " + kDigestA.toLatin1(), StoredDigest::Kind::Text, " " + kDigestA},
        {"not a digest", StoredDigest::Kind::Text, "not a digest"},
        // Far too long to be one: not read into memory at all.
        {QByteArray(5000, 'A'), StoredDigest::Kind::Unreadable, {}},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = dir.filePath("tarnovexa.digest");
        WriteFile(path, c.content);
        const StoredDigest read = FileDigestStore(path).Read();
        EXPECT_EQ(read.kind, c.kind) << c.content.toStdString();
        EXPECT_EQ(read.text, c.text) << c.content.toStdString();
    }
}

TEST(FileDigestStoreTest, AStoreInTheWaySaysWhyAndChangesNothing) {
    QTemporaryDir dir;
    FileDigestStore folderStore(FolderInTheWay(dir));
    const StoredDigest read = folderStore.Read();
    EXPECT_EQ(read.kind, StoredDigest::Kind::Unreadable);
    EXPECT_FALSE(read.error.isEmpty());
    const StoreWrite write = folderStore.Write(kDigestA);
    EXPECT_FALSE(write.written);
    EXPECT_FALSE(write.error.isEmpty());

    FileDigestStore noFolder(FileInTheWay(dir));
    EXPECT_EQ(noFolder.Read().kind, StoredDigest::Kind::Missing);
    EXPECT_FALSE(noFolder.Write(kDigestA).written);
    EXPECT_EQ(ReadFile(dir.filePath("blocker")), "x");
}

TEST(FileDigestStoreTest, AWriteThatFailsHalfWayLeavesTheOldDigestWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("tarnovexa.digest");
    FileDigestStore store(path);
    ASSERT_TRUE(store.Write(kDigestA).written);
    {
        // Room for a third of a digest: a file written in place would be cut off there.
        FileSizeLimit limit(10);
        EXPECT_FALSE(store.Write(kDigestB).written);
    }
    EXPECT_EQ(ReadFile(path), kDigestA.toLatin1());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"tarnovexa.digest"});
}

// The registry store's logic, on an INI file where there is no registry.
TEST(SettingsDigestStoreTest, KeepsTheDigestInValueVal1) {
    QTemporaryDir dir;
    const QString path = dir.filePath("store.ini");
    {
        SettingsDigestStore store(std::make_unique<QSettings>(path, QSettings::IniFormat), path);
        EXPECT_EQ(store.Read().kind, StoredDigest::Kind::Missing);
        ASSERT_TRUE(store.Write(kDigestB).written);
    }
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value("VAL1").toString(), kDigestB);
    SettingsDigestStore again(std::make_unique<QSettings>(path, QSettings::IniFormat), path);
    EXPECT_EQ(again.Read().text, kDigestB);

    const QString blocked = FolderInTheWay(dir);
    SettingsDigestStore unwritable(std::make_unique<QSettings>(blocked, QSettings::IniFormat),
                                   blocked);
    const StoreWrite write = unwritable.Write(kDigestA);
    EXPECT_FALSE(write.written);
    EXPECT_FALSE(write.error.isEmpty());
}

// A machine-wide store an ordinary user may not write, with a per-user store behind it.
class FallbackDigestStoreTest : public ::testing::Test {
  protected:
    QString MachinePath(bool writable) {
        return writable ? dir_.filePath("machine/tarnovexa.digest") : FileInTheWay(dir_);
    }
    QString UserPath() { return dir_.filePath("user/tarnovexa.digest"); }
    FallbackDigestStore Store(const QString& machinePath) {
        return FallbackDigestStore(std::make_unique<FileDigestStore>(machinePath),
                                   std::make_unique<FileDigestStore>(UserPath()));
    }

    QTemporaryDir dir_;
};

TEST_F(FallbackDigestStoreTest, AMachineStoreThatRefusesWritesFallsBackToTheUser) {
    const QString machine = MachinePath(false);
    FallbackDigestStore store = Store(machine);
    ASSERT_TRUE(store.Write(kDigestB).written);
    EXPECT_EQ(ReadFile(UserPath()), kDigestB.toLatin1());
    EXPECT_EQ(store.Read().text, kDigestB);
    EXPECT_EQ(store.Location(), QDir::toNativeSeparators(UserPath()));
}

TEST_F(FallbackDigestStoreTest, TheMachineDigestWinsOverTheUsers) {
    const QString machine = MachinePath(true);
    FileDigestStore(UserPath()).Write(kDigestA);
    FallbackDigestStore store = Store(machine);
    ASSERT_TRUE(store.Write(kDigestB).written);
    EXPECT_EQ(ReadFile(machine), kDigestB.toLatin1());
    EXPECT_EQ(store.Read().text, kDigestB);
    EXPECT_EQ(store.Location(), QDir::toNativeSeparators(machine));
}

TEST_F(FallbackDigestStoreTest, AMachineDigestThatCannotBeReplacedIsNotShadowedByTheUser) {
    // An administrator's password stands where this user may not write: a per-user digest would
    // never be read, so the refusal is reported.
    const QString machine = MachinePath(true);
    FileDigestStore(machine).Write(kDigestA);
    FallbackDigestStore store = Store(machine);
    {
        FileSizeLimit limit(10);
        EXPECT_FALSE(store.Write(kDigestB).written);
    }
    EXPECT_FALSE(QFile::exists(UserPath()));
    EXPECT_EQ(store.Read().text, kDigestA);
}

TEST_F(FallbackDigestStoreTest, NeitherStoreWritableNamesBoth) {
    const QString machine = MachinePath(false);
    QDir().mkpath(UserPath());  // a folder where the user's file belongs
    FallbackDigestStore store = Store(machine);
    const StoreWrite write = store.Write(kDigestA);
    EXPECT_FALSE(write.written);
    EXPECT_TRUE(write.error.contains(QDir::toNativeSeparators(UserPath())))
        << write.error.toStdString();
}

}  // namespace
}  // namespace tvx
