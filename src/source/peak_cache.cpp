#include "source/peak_cache.h"

#include "source/peak_kernel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr char Magic[8] = {'Q', 'V', 'X', 'P', 'E', 'A', 'K', 'S'};
constexpr quint32 Version = 1;
constexpr QCryptographicHash::Algorithm Sum = QCryptographicHash::Sha1;
constexpr int SumBytes = 20;
// Bytes at each end of the file that the key's checksum covers.
constexpr qint64 EndBlock = 64 * 1024;
const QString PeaksSuffix = QStringLiteral(".peaks");

// The fixed part of an entry; the path's bytes, the bins (per channel: its minima, then its maxima,
// 16-bit) and the checksum of everything before it follow.
struct Header {
    char magic[8];
    quint32 version;
    quint32 channels;
    quint32 sampleRate;
    quint32 framesPerBin;
    quint64 frameCount;
    quint64 binCount;
    qint64 size;
    qint64 modifiedNs;
    quint64 inode;
    quint64 device;
    char ends[SumBytes];
    quint32 pathBytes;
    quint32 reserved;
};

} // namespace

QString PeakCache::defaultFolder() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return cache.isEmpty() ? QString() : cache + QStringLiteral("/quavix/peaks");
}

PeakCache::PeakCache(QString folder, qint64 maxBytes) : m_folder(std::move(folder)), m_maxBytes(maxBytes) {
}

PeakCache::Key PeakCache::keyOf(const QString &path) {
    Key key;
    key.path = QFile::encodeName(path);
    const int fd = ::open(key.path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return key;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return key;
    }
    key.size = st.st_size;
    key.modifiedNs = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    key.inode = st.st_ino;
    key.device = st.st_dev;
    // A file rewritten in place with its size and time put back still differs at its ends, as a
    // re-encoded or re-tagged file does.
    QCryptographicHash ends(Sum);
    QByteArray block(static_cast<qsizetype>(std::min(EndBlock, key.size)), Qt::Uninitialized);
    const auto readAt = [&](qint64 offset) {
        return ::pread(fd, block.data(), static_cast<size_t>(block.size()), offset) == block.size();
    };
    bool ok = readAt(0);
    ends.addData(block);
    if (ok && key.size > EndBlock) {
        ok = readAt(key.size - block.size());
        ends.addData(block);
    }
    ::close(fd);
    if (!ok)
        return key;
    key.ends = ends.result();
    key.valid = true;
    return key;
}

QString PeakCache::entryPath(const QByteArray &path, const QString &suffix) const {
    return m_folder + u'/' + QString::fromLatin1(QCryptographicHash::hash(path, Sum).toHex()) + suffix;
}

std::optional<WavePeaks> PeakCache::find(const Key &key) const {
    if (!key.valid || m_folder.isEmpty())
        return std::nullopt;
    const QString entry = entryPath(key.path, PeaksSuffix);
    QFile file(entry);
    // No entry of ours is larger than the bound; a larger file is not read.
    if (!file.open(QIODevice::ReadOnly) || file.size() > m_maxBytes)
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    file.close();
    Header h{};
    if (bytes.size() < qsizetype(sizeof h) + SumBytes)
        return std::nullopt;
    std::memcpy(&h, bytes.constData(), sizeof h);
    if (std::memcmp(h.magic, Magic, sizeof Magic) != 0 || h.version != Version)
        return std::nullopt;
    if (h.channels < 1 || h.channels > unsigned(quavix::PeakKernel::MaxChannels) || h.sampleRate < 1 ||
        h.framesPerBin < 1 || h.framesPerBin % quavix::PeakKernel::BinGranule != 0 || h.frameCount == 0 ||
        h.binCount != (h.frameCount + h.framesPerBin - 1) / h.framesPerBin || h.pathBytes > 65536)
        return std::nullopt;
    const quint64 binBytes = h.binCount * h.channels * 2 * sizeof(std::int16_t);
    if (h.binCount > quint64(bytes.size()) ||
        quint64(bytes.size()) != sizeof h + h.pathBytes + binBytes + SumBytes)
        return std::nullopt;
    const qsizetype summed = bytes.size() - SumBytes;
    if (QCryptographicHash::hash(QByteArrayView(bytes.constData(), summed), Sum) !=
        QByteArrayView(bytes.constData() + summed, SumBytes))
        return std::nullopt;
    // The entry is whole; it must be for this file as it is now.
    const QByteArrayView path(bytes.constData() + sizeof h, h.pathBytes);
    if (path != key.path || h.size != key.size || h.modifiedNs != key.modifiedNs || h.inode != key.inode ||
        h.device != key.device || QByteArrayView(h.ends, SumBytes) != key.ends)
        return std::nullopt;

    WavePeaks peaks(int(h.channels), int(h.sampleRate), int(h.framesPerBin));
    peaks.growBins(h.binCount);
    const char *at = bytes.constData() + sizeof h + h.pathBytes;
    const std::size_t row = h.binCount * sizeof(std::int16_t);
    for (int c = 0; c < int(h.channels); ++c) {
        std::memcpy(peaks.minData(c), at, row);
        at += row;
        std::memcpy(peaks.maxData(c), at, row);
        at += row;
    }
    peaks.setFrameCount(h.frameCount);
    // A use: the entry is the most recently used now (a read-only folder keeps its old time).
    (void)::utimensat(AT_FDCWD, QFile::encodeName(entry).constData(), nullptr, 0);
    return peaks;
}

bool PeakCache::store(const Key &key, const WavePeaks &peaks) const {
    if (!key.valid || m_folder.isEmpty() || peaks.isEmpty() || key.path.size() > 65536)
        return false;
    Header h{};
    std::memcpy(h.magic, Magic, sizeof Magic);
    h.version = Version;
    h.channels = quint32(peaks.channels());
    h.sampleRate = quint32(peaks.sampleRate());
    h.framesPerBin = quint32(peaks.framesPerBin());
    h.frameCount = peaks.frameCount();
    h.binCount = peaks.binCount();
    h.size = key.size;
    h.modifiedNs = key.modifiedNs;
    h.inode = key.inode;
    h.device = key.device;
    std::memcpy(h.ends, key.ends.constData(), std::min<qsizetype>(SumBytes, key.ends.size()));
    h.pathBytes = quint32(key.path.size());
    const std::size_t row = peaks.binCount() * sizeof(std::int16_t);
    const qint64 total = qint64(sizeof h) + key.path.size() + qint64(row) * 2 * peaks.channels() + SumBytes;
    if (total > m_maxBytes)
        return false;
    QByteArray bytes;
    bytes.reserve(total);
    bytes.append(reinterpret_cast<const char *>(&h), sizeof h);
    bytes.append(key.path);
    for (int c = 0; c < peaks.channels(); ++c) {
        bytes.append(reinterpret_cast<const char *>(peaks.minData(c)), qsizetype(row));
        bytes.append(reinterpret_cast<const char *>(peaks.maxData(c)), qsizetype(row));
    }
    bytes.append(QCryptographicHash::hash(bytes, Sum));

    if (!QDir().mkpath(m_folder))
        return false;
    const QString entry = entryPath(key.path, PeaksSuffix);
    // Written under a temporary name and renamed over the entry: a reader sees the old one or the new.
    QSaveFile file(entry);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return false;
    trim(entry);
    return true;
}

void PeakCache::trim(const QString &keep) const {
    QDir dir(m_folder);
    // Only whole entries: a temporary file another window is still writing is left alone.
    const QFileInfoList entries =
        dir.entryInfoList({u'*' + PeaksSuffix}, QDir::Files | QDir::Hidden, QDir::Time | QDir::Reversed);
    qint64 used = 0;
    for (const QFileInfo &e : entries)
        used += e.size();
    // The least recently used first.
    for (const QFileInfo &e : entries) {
        if (used <= m_maxBytes)
            break;
        if (e.absoluteFilePath() == QFileInfo(keep).absoluteFilePath())
            continue;
        if (QFile::remove(e.absoluteFilePath()))
            used -= e.size();
    }
}
