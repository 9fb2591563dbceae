#include "transferdecode.h"

TransferDecode::~TransferDecode() = default;

bool TransferDecode::isComplete()
{
    return false;
}
