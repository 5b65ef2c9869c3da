#include "linkclient/link_client_fixture.h"
