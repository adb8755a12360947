#pragma once

// Internet connection before mail and the map search. There is no dial-up any more:
// connected means the network is reachable, and there is nothing to hang up.

// True when the computer is online.
bool DialConnect();
// True when there is any network, a local one too: a mail server may stand on it, so only
// a desktop without any network is a reason not to try.
bool AnyNetwork();
// Ends a dial-up connection: nothing to do on this platform.
void DialHangUp();
