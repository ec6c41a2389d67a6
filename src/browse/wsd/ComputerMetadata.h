#pragma once
// From metadata addresses to computers: posts a Get to each and reads the
// pub:Computer of each answer.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "browse/wsd/ComputerName.h"
#include "browse/wsd/MetadataFetch.h"
#include "browse/wsd/ProbeExchange.h"

namespace tollmere::browse::wsd {

using ComputerHost = ComputerName;

// Posts the Gets; a body or nothing for each, in order.
using MetadataPoster = std::function<std::vector<std::optional<std::string>>(const std::vector<Post>&)>;

// The computers the metadata of `targets` names, each once (by name, group kind and
// group, case-insensitively). A target whose Get fails or whose answer names no
// computer is left out: there is no name to show for it.
std::vector<ComputerHost> computersAt(const std::vector<Target>& targets, const MetadataPoster& post);

} // namespace tollmere::browse::wsd
