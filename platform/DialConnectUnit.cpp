#include "DialConnectUnit.h"

#include "Services.h"

bool DialConnect()
{
  INetwork* network = Services().Network;
  return network && network->IsOnline();
}

void DialHangUp() {}
