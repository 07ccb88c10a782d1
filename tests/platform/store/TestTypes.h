/*
 * Test types for the store: Dog and Cat bind their fields to property names through static type
 * descriptions, makeDog builds an unmanaged Dog, and petsConfiguration points a store at pets.db
 * in a folder with both schemas.
 */
#pragma once

#include "store/Configuration.h"
#include "store/ObjectType.h"

#include <QDir>
#include <QString>

struct Dog : store::Object {
    qint64 age = 0;
    double weight = 0;
    QString name;

    static const store::ObjectType<Dog>& objectType()
    {
        /* Built once, on the first call; properties are listed as age, weight, then name. */
        static const store::ObjectType<Dog> type(
            "Dog", {store::field("age", &Dog::age), store::field("weight", &Dog::weight), store::field("name", &Dog::name)});
        return type;
    }
};

struct Cat : store::Object {
    QString name;

    static const store::ObjectType<Cat>& objectType()
    {
        static const store::ObjectType<Cat> type("Cat", {store::field("name", &Cat::name)});
        return type;
    }
};

inline Dog makeDog(qint64 age, QString name, double weight = 1.5)
{
    Dog dog;
    dog.age = age;
    dog.name = std::move(name);
    dog.weight = weight;
    return dog;
}

inline store::Configuration petsConfiguration(const QString& folder, quint64 version = 1)
{
    store::Configuration configuration;
    configuration.filePath = QDir(folder).filePath(QStringLiteral("pets.db"));
    configuration.schemaVersion = version;
    configuration.objectTypes = {Dog::objectType().schema(), Cat::objectType().schema()};
    return configuration;
}
