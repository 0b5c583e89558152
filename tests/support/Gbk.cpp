#include "Gbk.h"

#include "app/GbkCodec.h"

namespace testsupport {

std::string gbk(const char* utf8)
{
    return app::utf8ToGbk(utf8);
}

std::string gbk(const std::string& utf8)
{
    return app::utf8ToGbk(utf8);
}

std::string gbk(const QString& text)
{
    return app::qStringToGbk(text);
}

std::string utf8FromGbk(const std::string& gbkBytes)
{
    return app::gbkToUtf8(gbkBytes);
}

} // namespace testsupport
