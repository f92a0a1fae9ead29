// What every backend shares of app_builder: the services it is given. Each backend folder
// implements app_builder::run.
#include "shell/shell.hpp"

#include <utility>

namespace rarezaru::shell {

app_builder& app_builder::register_service(std::unique_ptr<service> added) {
    services_.push_back(std::move(added));
    return *this;
}

}  // namespace rarezaru::shell
