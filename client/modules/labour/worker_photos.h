// Worker photos as the Labour Manager shows them: a cache of fetched photos
// named "<target database>/<worker number>", and the built-in placeholder.
#pragma once

#include <QHash>
#include <QPixmap>
#include <QString>

class WorkerPhotoCache {
public:
    static QString keyOf(const QString& targetDatabase, int employee);
    static QString missingKey(const QString& targetDatabase);

    int count() const { return static_cast<int>(photos_.size()); }
    bool contains(const QString& key) const { return photos_.contains(key); }
    QPixmap photo(const QString& key) const { return photos_.value(key); }
    // An empty picture removes the entry: the worker has no photo (any more).
    void store(const QString& key, const QPixmap& photo);

private:
    QHash<QString, QPixmap> photos_;
};

// A grey head-and-shoulders outline for a worker without a photo.
QPixmap placeholderPhoto(const QSize& size);
