// The body type the loopback server reads requests with: kept whole as text, or handed piece by
// piece to a streaming route's sink, chosen once the head has arrived. Internal to the loopback
// server.
#pragma once

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/optional.hpp>
#include <cstdint>
#include <memory>
#include <string>

#include "server/loopback_server.hpp"

namespace fetchling::testing {

struct SinkBody {
  struct value_type {
    std::string text;
    // Set before the body is read: the body goes there instead of into `text`.
    std::unique_ptr<BodySink> sink;
  };

  class reader {
   public:
    template <bool isRequest, class Fields>
    reader(boost::beast::http::header<isRequest, Fields>&, value_type& body) : body_(body) {}

    void init(const boost::optional<std::uint64_t>&, boost::system::error_code& error) {
      error = {};
    }

    template <class ConstBufferSequence>
    std::size_t put(const ConstBufferSequence& buffers, boost::system::error_code& error) {
      error = {};
      std::size_t taken = 0;
      for (auto it = boost::asio::buffer_sequence_begin(buffers);
           it != boost::asio::buffer_sequence_end(buffers); ++it) {
        const boost::asio::const_buffer piece = *it;
        const auto* bytes = static_cast<const char*>(piece.data());
        if (body_.sink) {
          body_.sink->Take(bytes, piece.size());
        } else {
          body_.text.append(bytes, piece.size());
        }
        taken += piece.size();
      }
      return taken;
    }

    void finish(boost::system::error_code& error) { error = {}; }

   private:
    value_type& body_;
  };
};

}  // namespace fetchling::testing
