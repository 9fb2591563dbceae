#include "dahuadecode.h"

#include "huivalidator.h"
#include "owvalidator.h"
#include "standardvalidator.h"
#include "yunguovalidator.h"
#include "zhonglunvalidator.h"

DaHuaDecode::DaHuaDecode()
{
    validators << new StandardValidator << new OwValidator << new YunGuoValidator
               << new HuiValidator << new ZhongLunValidator;
}

DaHuaDecode::~DaHuaDecode()
{
    qDeleteAll(validators);
}

bool DaHuaDecode::isMatch(QByteArray data)
{
    if (matched)
        return true;
    for (Validator *validator : qAsConst(validators)) {
        if (validator->isMatch(data) >= 0) {
            validator->setAccepted(true);
            matched = true;
        }
    }
    return matched;
}

bool DaHuaDecode::analysis(QByteArray data)
{
    for (Validator *validator : qAsConst(validators)) {
        if (!validator->isAccepted())
            continue;
        position = validator->analysis(data);
        if (position != -1) {
            current = validator;
            return true;
        }
    }
    return false;
}

QList<ScaleData> DaHuaDecode::parseData(QByteArray data)
{
    if (!current)
        return {};
    return {current->parseData(data, position)};
}

QString DaHuaDecode::response()
{
    return current ? current->response() : validators.first()->response();
}

void DaHuaDecode::reset()
{
    for (Validator *validator : qAsConst(validators))
        validator->reset();
    matched = false;
    index = -1;
    position = 0;
}

int DaHuaDecode::protocolType()
{
    return 2;
}
