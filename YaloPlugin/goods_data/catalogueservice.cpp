#include "catalogueservice.h"

#include <QPointer>

#include "goodsnew.h"
#include "productrows.h"
#include "showpictures.h"
#include "yalohttpthread.h"

void attachCatalogueToService(YaloHttpThread *client)
{
    // The product editor reaches the camera and the cloud through this client.
    ShowPictures::attachToEditor();
    QPointer<YaloHttpThread> uploader(client);
    GoodsNew::uploadPicture = [uploader](const QString &path) {
        if (uploader)
            uploader->uploadPicture(path);
    };
    // Connected directly: the new codes are filled in before the client
    // reports the transfer.
    QObject::connect(
        client, &YaloHttpThread::scaleProductsReceived, client,
        [](QList<GoodsLabelData> &products, QStringList &newCodes, QStringList &newNames, bool &stored) {
            // What is left out is not counted as received either.
            dropUnpricedProducts(products);
            stored = saveProductList(products, newCodes, newNames);
        },
        Qt::DirectConnection);
}
