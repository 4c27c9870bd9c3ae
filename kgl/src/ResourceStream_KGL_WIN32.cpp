// The Windows build's resources: those of the executable, found through the application module.
#include "AppModule_UIA.h"
#include "ResourceStream_KGL.h"
#include "Streams/ResourceStream_GP.h"

namespace QX::KGL {

std::unique_ptr<QX::GP::Stream> OpenProgramResource(int32_t id, const char* typeName) {
    if (typeName == nullptr) return nullptr;
    auto stream = std::make_unique<QX::GP::ResourceStream>();
    if (!stream->open(QX::UIA::GetAppModule()->getInstance(), id, typeName)) return nullptr;
    stream->setByteOrder(QX::GP::kByteOrderLittleEndian);
    return stream;
}

} // namespace QX::KGL
