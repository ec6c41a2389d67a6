#pragma once

// The tree's tests on either front end share one fake network.
#include "../forms/FakeNetwork.h"
