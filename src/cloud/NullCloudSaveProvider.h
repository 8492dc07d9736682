#pragma once
// The provider of a platform without cloud storage: it starts, never signs in and refuses every
// transfer. Its outcomes arrive on a later frame like any provider's.

#include <memory>

#include "cloud/ICloudSaveProvider.h"

namespace trovanix {

class Engine;

class NullCloudSaveProvider final : public ICloudSaveProvider {
public:
    explicit NullCloudSaveProvider(Engine& engine) : engine_(engine) {}

    bool IsInitialized() const override { return isInitialized_; }
    bool IsAuthenticated() const override { return isAuthenticated_; }
    std::string ProviderName() const override { return "NullCloud"; }

    void Initialize(CompleteCallback onComplete) override;
    void Authenticate(CompleteCallback onComplete) override;
    void LoadBytes(BytesCallback onSuccess, ErrorCallback onError) override;
    void SaveBytes(const Bytes& data, const std::string& description, SuccessCallback onSuccess,
                   ErrorCallback onError) override;

private:
    void later(std::function<void()> outcome);

    Engine& engine_;
    bool isInitialized_ = false;
    bool isAuthenticated_ = false;
    std::shared_ptr<char> life_ = std::make_shared<char>();
};

}  // namespace trovanix
