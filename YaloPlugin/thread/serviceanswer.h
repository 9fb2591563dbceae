#pragma once

#include <QJsonObject>
#include <QString>

// What one request to the recognition service came back with. A person is
// told of success only for Done; the other states say why not.
struct ServiceAnswer
{
    enum State {
        Done,        // the service answered with code 1
        Refused,     // it answered and said no: `message` holds its reason
        Unreachable, // no answer: the service is not running or the link broke
        TimedOut,    // the service is there but did not answer in time
    };
    State state = Unreachable;
    int code = 0;
    QString message;   // the reply's "msg"
    QJsonObject reply; // the whole reply; empty without one
    // False when the request cannot have reached the service (nothing was
    // listening); a request cut off or left unanswered may still have acted.
    bool reached = false;

    bool done() const { return state == Done; }
};
