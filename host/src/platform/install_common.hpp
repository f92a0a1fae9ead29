#pragma once

#include "platform/install.hpp"

#include <optional>
#include <string>

// What the systems' install files share; not part of the platform's interface.
namespace rarezaru::platform {

// Makes the verified `installer` the one file of its folder, under `file_name`, and closes it: the
// folder's earlier files (installers handed over before, run or given up since) are removed, the
// download renamed while still open and then checked to be the very file verified. Nothing when it
// is ready to start at installer.path(); when the name holds another file, that file is removed.
std::optional<install_failure> place_installer(download_file& installer, const std::string& file_name);

}  // namespace rarezaru::platform
