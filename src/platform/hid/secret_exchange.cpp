/*
 * Counts the live SecretExchange objects per thread, so that nested ones keep it marked.
 */
#include "platform/hid/secret_exchange.h"

namespace hid {
namespace {

thread_local int secretDepth = 0;

}  // namespace

SecretExchange::SecretExchange() { ++secretDepth; }
SecretExchange::~SecretExchange() { --secretDepth; }
bool SecretExchange::active() { return secretDepth > 0; }

}  // namespace hid
