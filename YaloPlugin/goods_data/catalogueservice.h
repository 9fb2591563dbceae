#pragma once

class YaloHttpThread;

// Wires the catalogue to a service client: the product editor gets its
// picture chooser and camera and sends a saved picture to the vendor cloud
// through the client, and the products of a scale transfer are stored in
// `pr`. The hub calls it once for its client; the client itself opens no
// dialog and writes no product.
void attachCatalogueToService(YaloHttpThread *client);
