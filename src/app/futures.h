#pragma once

#include <QFuture>
#include <QPromise>

namespace tarnel {

// A finished QFuture<void>; Qt 6.4 has no QtFuture::makeReadyVoidFuture.
inline QFuture<void> readyFuture()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

} // namespace tarnel
