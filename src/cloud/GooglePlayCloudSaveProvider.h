#pragma once
// The provider that keeps the save bytes in the saved-games slot "main_save" of the game-services
// client (platform/services: GameServices for activation and sign-in, SavedGames for the slot).

#include <memory>
#include <string_view>

#include "cloud/ICloudSaveProvider.h"

namespace trovanix {

class Engine;

class GooglePlayCloudSaveProvider final : public ICloudSaveProvider {
public:
    static constexpr std::string_view SAVE_FILENAME = "main_save";
    static constexpr std::string_view DEFAULT_DESCRIPTION = "Cloud save";

    explicit GooglePlayCloudSaveProvider(Engine& engine);

    bool IsInitialized() const override { return isInitialized_; }
    // Read on every call: the client has a local user and that user is signed in.
    bool IsAuthenticated() const override;
    std::string ProviderName() const override { return "GooglePlayGames"; }

    void Initialize(CompleteCallback onComplete) override;
    void Authenticate(CompleteCallback onComplete) override;
    void LoadBytes(BytesCallback onSuccess, ErrorCallback onError) override;
    void SaveBytes(const Bytes& data, const std::string& description, SuccessCallback onSuccess,
                   ErrorCallback onError) override;

private:
    // Runs `outcome` on a later frame, unless this provider is gone by then.
    void later(std::function<void()> outcome);
    template <class F>
    auto guarded(F f);

    Engine& engine_;
    bool isInitialized_ = false;
    std::shared_ptr<char> life_ = std::make_shared<char>();
};

}  // namespace trovanix
