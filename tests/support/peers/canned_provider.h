// A loopback HTTP peer that opens sessions and answers provider opens with
// canned row bodies, by provider name.
#pragma once

#include "local_http_server.h"

#include "remote/connection.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

class CannedProvider {
public:
    explicit CannedProvider(std::map<std::string, std::string> bodies) : bodies_(std::move(bodies)) {
        // Before routing, so that a request counts before its answer leaves.
        peer_.server().set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
            std::lock_guard lock(mutex_);
            clientPorts_.push_back(request.remote_port);
            return httplib::Server::HandlerResponse::Unhandled;
        });
        peer_.server().Post("/datasnap/session", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(R"({"session":"canned"})", "application/json");
        });
        peer_.server().Post(R"(/datasnap/provider/([^/]+)/open)",
                            [this](const httplib::Request& request, httplib::Response& response) {
                                const auto found = bodies_.find(request.matches[1]);
                                if (found == bodies_.end()) {
                                    response.status = 404;
                                    response.set_content(R"({"error":"Unknown provider"})", "application/json");
                                    return;
                                }
                                response.set_content(found->second, "application/json");
                            });
        peer_.start();
    }

    void aim(RemoteConnection& connection) const {
        connection.setParam(RemoteConnection::HostName, "127.0.0.1");
        connection.setParam(RemoteConnection::Port, QString::number(peer_.port()));
    }

    // The client's port of every request so far: one port, one socket.
    std::vector<int> clientPorts() const {
        std::lock_guard lock(mutex_);
        return clientPorts_;
    }

private:
    std::map<std::string, std::string> bodies_;
    mutable std::mutex mutex_;
    std::vector<int> clientPorts_;
    LocalHttpServer peer_;
};
