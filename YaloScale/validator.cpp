#include "validator.h"

Validator::Validator()
    : reply(QStringLiteral("0v0001a0\r\n") + QChar(0x03))
{
}

Validator::~Validator() = default;

QString Validator::response()
{
    return reply;
}

void Validator::reset()
{
    accepted = false;
}
