#include "ProxyInForce.h"

namespace {

// Every client lives on the thread of the event loop, so plain state serves.
struct InForce
{
    TProxySettings values;
    bool behindAtStart = false;
};

InForce &inForce()
{
    static InForce state;
    return state;
}

} // namespace

namespace ProxyInForce {

void load(const TProxySettings &settings)
{
    inForce().values = settings;
    inForce().behindAtStart = settings.behindProxy;
}

void choose(bool behindProxy)
{
    inForce().values.behindProxy = behindProxy;
}

void reset()
{
    inForce() = {};
}

const TProxySettings &values()
{
    return inForce().values;
}

TProxySettings route(Rule rule)
{
    const bool behind = rule == Rule::AsAtStart ? inForce().behindAtStart : inForce().values.behindProxy;
    return behind ? inForce().values : TProxySettings{};
}

} // namespace ProxyInForce
