#include "mastervolume.h"

#include <QStandardPaths>
#include <memory>

#include "pactlvolume.h"

namespace {

MasterVolume *chosen = nullptr;

MasterVolume *defaultVolume()
{
    static const std::unique_ptr<MasterVolume> volume = [] {
        const QString pactl = QStandardPaths::findExecutable(QStringLiteral("pactl"));
        return pactl.isEmpty() ? std::unique_ptr<MasterVolume>(new NullMasterVolume)
                               : std::unique_ptr<MasterVolume>(new PactlVolume(pactl));
    }();
    return volume.get();
}

} // namespace

MasterVolume *MasterVolume::system()
{
    return chosen ? chosen : defaultVolume();
}

void MasterVolume::setSystem(MasterVolume *volume)
{
    chosen = volume;
}
