// libFuzzer run over the request bodies of the service's JSON routes: every
// reader must return, without crashing, for any bytes.

#include "requestbody.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string body(reinterpret_cast<const char *>(data), size);
    std::vector<std::string> codes;
    readKeepSkus(body, &codes);
    std::size_t count = 0;
    readProductList(body, &count);
    std::vector<std::string> names;
    readThumbnailNames(body, &names);
    return 0;
}
