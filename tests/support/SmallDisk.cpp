/*
 * Mounts a tiny tmpfs over a folder, and can turn it read-only or fill it up, by running the
 * system's mount tools.
 */
#include "support/SmallDisk.h"

#include <QFile>
#include <QProcess>
#include <unistd.h>

namespace test_support {

namespace {

bool mount(const QStringList &arguments) { return QProcess::execute("mount", arguments) == 0; }

}

SmallDisk::SmallDisk(QString at) : at_(std::move(at))
{
    // Without root the mount command is not even run.
    mounted_ = ::geteuid() == 0 && mount({"-t", "tmpfs", "-o", "size=768k,mode=0700", "tmpfs", at_});
}

SmallDisk::~SmallDisk()
{
    if (mounted_)
        QProcess::execute("umount", {"-l", at_});
}

bool SmallDisk::readOnly(bool on) { return mount({"-o", on ? "remount,ro" : "remount,rw", at_}); }

void SmallDisk::fill()
{
    QFile filler(at_ + "/filler");
    if (!filler.open(QIODevice::WriteOnly))
        return;
    // Flushing after each block makes a full disk show at once instead of staying hidden in
    // QFile's buffer; 768k holds at most 192 such blocks.
    const QByteArray block(4096, '\0');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
}

void SmallDisk::unfill() { QFile::remove(at_ + "/filler"); }

}
